// How far into a classic NetCDF file its data reach. The library opens a
// classic file cut short (a copy or a run that stopped part-way) and reads
// its missing part as zeros, which would be drawn as data; these bounds,
// taken from what the library tells of the header, find the cut.
#pragma once

#include <cstdint>
#include <string>

struct NetcdfExtent {
    bool known = false;       // a classic or 64-bit offset file whose length was found
    uint64_t fileBytes = 0;   // the file's length
    uint64_t fixedEnd = 0;    // the header and the fixed-size data end at least here
    uint64_t recordBytes = 0; // one record of every record variable
    int64_t records = 0;      // the length of the record (unlimited) dimension
};

// The bounds of the open file ncid, found at path. Not known for the other
// formats (netCDF-4 files fail to open when cut), for CDF-5, or when a size
// cannot be told.
NetcdfExtent netcdfExtent(int ncid, const std::string& path);

// How many records lie wholly within the file, at most: records past it are
// cut off. All of them when the extent is not known.
int64_t netcdfRecordsInFile(const NetcdfExtent& extent);
