// The layout of a classic-format NetCDF file, from its header. The library reads a file cut short as if the missing
// bytes were zeros; with the layout a reader can tell a step the file no
// longer holds.
#pragma once

#include <cstdint>
#include <string>

#include "model/netcdf_layout.h"

// False when the file is not classic NetCDF or its header does not read
// (then the caller relies on the library alone).
bool readClassicLayout(const std::string& path, ClassicLayout& layout);

// The first byte past the data of step `step` of variable `name` (any step
// for a fixed one); -1 when the layout does not hold the variable.
int64_t classicDataEnd(const ClassicLayout& layout, const std::string& name, int64_t step);
