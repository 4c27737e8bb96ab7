#include "readers/netcdf_extent.h"

#include <cstring>
#include <vector>

#include <netcdf.h>
#include <sys/stat.h>

namespace {

// Sizes a header may declare past any file (4 EB) are held at that, so that
// no sum or product of them wraps round to a small bound.
constexpr uint64_t kBeyondAnyFile = 1ull << 62;

uint64_t sum(uint64_t a, uint64_t b) { return a + b > kBeyondAnyFile ? kBeyondAnyFile : a + b; }

uint64_t product(uint64_t a, uint64_t b) {
    uint64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) || p > kBeyondAnyFile ? kBeyondAnyFile : p;
}

uint64_t padded(uint64_t bytes) { return sum(bytes, 3) / 4 * 4; }

uint64_t typeBytes(nc_type type) {
    switch (type) {
        case NC_BYTE:
        case NC_UBYTE:
        case NC_CHAR: return 1;
        case NC_SHORT:
        case NC_USHORT: return 2;
        case NC_INT:
        case NC_UINT:
        case NC_FLOAT: return 4;
        case NC_INT64:
        case NC_UINT64:
        case NC_DOUBLE: return 8;
        default: return 0;
    }
}

// The header's layout: its counts (lengths, numbers of entries, dimension
// ids, sizes) take 4 bytes, 8 in CDF-5; a data offset 4 in the classic
// format, 8 in the others.
struct Widths {
    uint64_t count = 4;
    uint64_t offset = 4;
};

// A name in the header: its length, then its bytes padded to four.
uint64_t nameBytes(const Widths& w, const char* name) { return w.count + padded(std::strlen(name)); }

// An attribute list in the header (ABSENT when empty: a tag and a zero
// count); false when an attribute cannot be told.
bool attributeBytes(int ncid, int varid, int count, const Widths& w, uint64_t& bytes) {
    bytes = 4 + w.count;
    for (int a = 0; a < count; ++a) {
        char name[NC_MAX_NAME + 1];
        nc_type type;
        size_t length = 0;
        if (nc_inq_attname(ncid, varid, a, name) != NC_NOERR || nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR ||
            typeBytes(type) == 0)
            return false;
        bytes = sum(bytes, nameBytes(w, name) + 4 + w.count + padded(product(length, typeBytes(type))));
    }
    return true;
}

}  // namespace

NetcdfExtent netcdfExtent(int ncid, const std::string& path) {
    NetcdfExtent extent;
    int format = 0, dims = 0, vars = 0, attributes = 0, unlimited = -1;
    struct stat info;
    if (nc_inq_format(ncid, &format) != NC_NOERR ||
        (format != NC_FORMAT_CLASSIC && format != NC_FORMAT_64BIT_OFFSET && format != NC_FORMAT_64BIT_DATA) ||
        nc_inq(ncid, &dims, &vars, &attributes, &unlimited) != NC_NOERR || stat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return extent;
    Widths w;
    if (format == NC_FORMAT_64BIT_DATA) w.count = 8;
    if (format != NC_FORMAT_CLASSIC) w.offset = 8;
    size_t records = 0;
    if (unlimited >= 0 && nc_inq_dimlen(ncid, unlimited, &records) != NC_NOERR) return extent;
    // The header as the format lays it out: magic, record count, dimensions,
    // global attributes, variables (each with its size and offset).
    uint64_t header = 4 + w.count + 4 + w.count, bytes = 0;
    std::vector<size_t> lengths(static_cast<size_t>(dims));
    for (int d = 0; d < dims; ++d) {
        char name[NC_MAX_NAME + 1];
        if (nc_inq_dim(ncid, d, name, &lengths[static_cast<size_t>(d)]) != NC_NOERR) return extent;
        header = sum(header, nameBytes(w, name) + w.count);
    }
    if (!attributeBytes(ncid, NC_GLOBAL, attributes, w, bytes)) return extent;
    header = sum(header, bytes + 4 + w.count);
    uint64_t fixedData = 0, recordData = 0, lastRecordUnpadded = 0;
    int recordVariables = 0;
    for (int v = 0; v < vars; ++v) {
        char name[NC_MAX_NAME + 1];
        nc_type type;
        int rank = 0, varAttributes = 0;
        int dimids[NC_MAX_VAR_DIMS];
        if (nc_inq_var(ncid, v, name, &type, &rank, dimids, &varAttributes) != NC_NOERR || typeBytes(type) == 0 ||
            !attributeBytes(ncid, v, varAttributes, w, bytes))
            return extent;
        header = sum(header, sum(bytes, nameBytes(w, name) + w.count + w.count * static_cast<uint64_t>(rank) + 4 +
                                            w.count + w.offset));
        const bool record = rank > 0 && dimids[0] == unlimited;
        uint64_t values = typeBytes(type);
        for (int k = record ? 1 : 0; k < rank; ++k) values = product(values, lengths[static_cast<size_t>(dimids[k])]);
        if (record) {
            recordData = sum(recordData, padded(values));
            lastRecordUnpadded = values;
            ++recordVariables;
        } else {
            fixedData = sum(fixedData, padded(values));
        }
    }
    // A lone record variable is not padded within its record.
    extent.recordBytes = recordVariables == 1 ? lastRecordUnpadded : recordData;
    extent.fixedEnd = sum(header, fixedData);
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
