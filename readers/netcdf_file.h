// Small reads of a NetCDF file's header through the netCDF C library.
#pragma once

#include <mutex>
#include <string>
#include <vector>

// The netCDF library may not be entered from two threads at once (a step
// read ahead while the GL thread writes an envelope): each use of it holds
// this lock, which the same thread may take again.
std::recursive_mutex& netcdfLock();

// The text of an attribute (NC_GLOBAL for the file's), "" when absent or not text.
std::string ncText(int ncid, int varid, const char* name);
// A numeric attribute's first value; false when absent or text.
bool ncNumber(int ncid, int varid, const char* name, double& value);
// The variable's id, -1 when there is none of that name.
int ncVariable(int ncid, const std::string& name);
std::string ncVariableName(int ncid, int varid);
std::vector<int> ncDimensions(int ncid, int varid);
long long ncDimensionLength(int ncid, int dimid);
std::string ncDimensionName(int ncid, int dimid);
// The words of a blank-separated attribute ("x y").
std::vector<std::string> ncWords(const std::string& text);
// The library's text for a status.
std::string ncError(int status);
