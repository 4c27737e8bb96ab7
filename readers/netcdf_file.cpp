/*
 * Wraps netCDF C library queries so that a failed status becomes "", -1, an empty vector or false,
 * and callers test the value instead of the status. netcdfLock supplies one process-wide recursive
 * mutex; these wrappers do not take it themselves.
 */
#include "readers/netcdf_file.h"

#include <netcdf.h>

std::recursive_mutex& netcdfLock() {
    // A function-local static is built once even when first calls race, and its recursive kind
    // lets a holder call code that locks it again.
    static std::recursive_mutex lock;
    return lock;
}

std::string ncText(int ncid, int varid, const char* name) {
    nc_type type;
    size_t length = 0;
    if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR || type != NC_CHAR) return "";
    std::string text(length, '\0');
    if (length > 0 && nc_get_att_text(ncid, varid, name, &text[0]) != NC_NOERR) return "";
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

bool ncNumber(int ncid, int varid, const char* name, double& value) {
    nc_type type;
    size_t length = 0;
    // A zero-length attribute fails here, so values[0] below always exists; nc_get_att_double
    // converts any numeric type to double.
    if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR || length == 0) return false;
    if (type == NC_CHAR || type == NC_STRING) return false;
    std::vector<double> values(length);
    if (nc_get_att_double(ncid, varid, name, values.data()) != NC_NOERR) return false;
    value = values[0];
    return true;
}

int ncVariable(int ncid, const std::string& name) {
    int varid = -1;
    return nc_inq_varid(ncid, name.c_str(), &varid) == NC_NOERR ? varid : -1;
}

std::string ncVariableName(int ncid, int varid) {
    char name[NC_MAX_NAME + 1] = {};
    // The buffer starts zeroed, so a failed query yields "".
    nc_inq_varname(ncid, varid, name);
    return name;
}

std::vector<int> ncDimensions(int ncid, int varid) {
    int count = 0;
    if (nc_inq_varndims(ncid, varid, &count) != NC_NOERR || count <= 0) return {};
    std::vector<int> dims(static_cast<size_t>(count));
    if (nc_inq_vardimid(ncid, varid, dims.data()) != NC_NOERR) return {};
    return dims;
}

long long ncDimensionLength(int ncid, int dimid) {
    size_t length = 0;
    if (nc_inq_dimlen(ncid, dimid, &length) != NC_NOERR) return -1;
    return static_cast<long long>(length);
}

std::string ncDimensionName(int ncid, int dimid) {
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_dimname(ncid, dimid, name);
    return name;
}

std::vector<std::string> ncWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    // Splits on runs of blanks, tabs and newlines: "x  y\n" gives {"x", "y"}. When no separator
    // follows a word, end is npos and substr takes the rest of the text.
    while ((at = text.find_first_not_of(" \t\n", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t\n", at);
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string ncError(int status) { return nc_strerror(status); }
