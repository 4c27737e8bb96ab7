#include "readers/netcdf_extent.h"

#include <cstring>
#include <vector>

#include <netcdf.h>
#include <sys/stat.h>

namespace {

uint64_t padded(uint64_t bytes) { return (bytes + 3) / 4 * 4; }

uint64_t typeBytes(nc_type type) {
    switch (type) {
        case NC_BYTE:
        case NC_CHAR: return 1;
        case NC_SHORT: return 2;
        case NC_INT:
        case NC_FLOAT: return 4;
        case NC_DOUBLE: return 8;
        default: return 0;
    }
}

// A name in the header: its length, then its bytes padded to four.
uint64_t nameBytes(const char* name) { return 4 + padded(std::strlen(name)); }

// An attribute list in the header (ABSENT, eight bytes, when empty); false
// when an attribute cannot be told.
bool attributeBytes(int ncid, int varid, int count, uint64_t& bytes) {
    bytes = 8;
    for (int a = 0; a < count; ++a) {
        char name[NC_MAX_NAME + 1];
        nc_type type;
        size_t length = 0;
        if (nc_inq_attname(ncid, varid, a, name) != NC_NOERR || nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR ||
            typeBytes(type) == 0)
            return false;
        bytes += nameBytes(name) + 8 + padded(length * typeBytes(type));
    }
    return true;
}

}  // namespace

NetcdfExtent netcdfExtent(int ncid, const std::string& path) {
    NetcdfExtent extent;
    int format = 0, dims = 0, vars = 0, attributes = 0, unlimited = -1;
    struct stat info;
    if (nc_inq_format(ncid, &format) != NC_NOERR ||
        (format != NC_FORMAT_CLASSIC && format != NC_FORMAT_64BIT_OFFSET) ||
        nc_inq(ncid, &dims, &vars, &attributes, &unlimited) != NC_NOERR || stat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return extent;
    size_t records = 0;
    if (unlimited >= 0 && nc_inq_dimlen(ncid, unlimited, &records) != NC_NOERR) return extent;
    // The header as the format lays it out: magic, record count, dimensions,
    // global attributes, variables (each with its offset, 4 or 8 bytes).
    uint64_t header = 8 + 8, bytes = 0;
    std::vector<size_t> lengths(static_cast<size_t>(dims));
    for (int d = 0; d < dims; ++d) {
        char name[NC_MAX_NAME + 1];
        if (nc_inq_dim(ncid, d, name, &lengths[static_cast<size_t>(d)]) != NC_NOERR) return extent;
        header += nameBytes(name) + 4;
    }
    if (!attributeBytes(ncid, NC_GLOBAL, attributes, bytes)) return extent;
    header += bytes + 8;
    uint64_t fixedData = 0, recordData = 0, lastRecordUnpadded = 0;
    int recordVariables = 0;
    for (int v = 0; v < vars; ++v) {
        char name[NC_MAX_NAME + 1];
        nc_type type;
        int rank = 0, varAttributes = 0;
        int dimids[NC_MAX_VAR_DIMS];
        if (nc_inq_var(ncid, v, name, &type, &rank, dimids, &varAttributes) != NC_NOERR || typeBytes(type) == 0 ||
            !attributeBytes(ncid, v, varAttributes, bytes))
            return extent;
        header += nameBytes(name) + 4 + 4 * static_cast<uint64_t>(rank) + bytes + 4 + 4 +
                  (format == NC_FORMAT_64BIT_OFFSET ? 8 : 4);
        const bool record = rank > 0 && dimids[0] == unlimited;
        uint64_t values = typeBytes(type);
        for (int k = record ? 1 : 0; k < rank; ++k) values *= lengths[static_cast<size_t>(dimids[k])];
        if (record) {
            recordData += padded(values);
            lastRecordUnpadded = values;
            ++recordVariables;
        } else {
            fixedData += padded(values);
        }
    }
    // A lone record variable is not padded within its record.
    extent.recordBytes = recordVariables == 1 ? lastRecordUnpadded : recordData;
    extent.fixedEnd = header + fixedData;
    extent.fileBytes = static_cast<uint64_t>(info.st_size);
    extent.records = static_cast<int64_t>(records);
    extent.known = true;
    return extent;
}

int64_t netcdfRecordsInFile(const NetcdfExtent& extent) {
    if (!extent.known || extent.recordBytes == 0) return extent.records;
    if (extent.fileBytes < extent.fixedEnd) return 0;
    const uint64_t whole = (extent.fileBytes - extent.fixedEnd) / extent.recordBytes;
    return whole < static_cast<uint64_t>(extent.records) ? static_cast<int64_t>(whole) : extent.records;
}
