// How far into a classic NetCDF file its data reach. The library opens a
// classic file cut short (a copy or a run that stopped part-way) and reads
// its missing part as zeros, which would be drawn as data; these bounds,
// taken from what the library tells of the header, find the cut.
#pragma once

#include <cstdint>
#include <string>

struct NetcdfExtent {
    bool known = false;       // a classic, 64-bit offset or CDF-5 file whose length was found
    uint64_t fileBytes = 0;   // the file's length
    uint64_t fixedEnd = 0;    // the header and the fixed-size data end at least here
    uint64_t recordBytes = 0; // one record of every record variable
    int64_t records = 0;      // the length of the record (unlimited) dimension
};

// The bounds of the open file ncid, found at path. Not known for netCDF-4
// (an HDF5 file fails to open when cut) or when a size cannot be told. A
// header written with free space after it, or data aligned past four bytes,
// puts the data later than these bounds: a cut may then go unseen by up to
// that space, but a whole file is never taken for one cut short.
NetcdfExtent netcdfExtent(int ncid, const std::string& path);

// How many records lie wholly within the file, at most: records past it are
// cut off. All of them when the extent is not known.
int64_t netcdfRecordsInFile(const NetcdfExtent& extent);
