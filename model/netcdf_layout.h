// Where the data of a classic-format NetCDF file (CDF-1, CDF-2, CDF-5) lie,
// as its header says (readers/netcdf_classic_layout.h reads it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ClassicVariable {
    std::string name;
    int64_t begin = 0;  // offset of its data (of its first record, for a record variable)
    int64_t size = 0;   // bytes of its data (of one record)
    bool record = false;
};

// Empty (no variables) for a file of another format.
struct ClassicLayout {
    int64_t fileBytes = 0;
    int64_t recordBytes = 0;  // one record of all record variables
    std::vector<ClassicVariable> variables;
};
