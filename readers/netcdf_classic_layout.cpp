/*
 * Reads the header of a classic, 64-bit-offset or CDF-5 NetCDF file straight from its bytes to
 * learn where each variable's data begin, how large they are, and how many bytes one record takes.
 * Header holds a FILE and a sticky good flag: after any failed read, every later read returns
 * zero, so the parser runs through to the end and checks the flag once. readClassicLayout walks
 * the header in the format's fixed order (magic, record count, dimensions, global attributes,
 * variables), and classicDataEnd answers from the layout it filled. Sizes are capped at
 * kBeyondAnyFile so that sums and products stay within int64.
 */
#include "readers/netcdf_classic_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

// The header as big-endian words; any read past its end fails the whole.
struct Header {
    // The caller sets this before any read and closes the file itself; Header never opens or
    // closes it.
    FILE* file = nullptr;
    bool wide = false;  // CDF-5: 64-bit counts
    // Set false by any failed read or skip and never set back: after that, word returns 0, name
    // returns "" and skip does nothing.
    bool good = true;

    // Reads `bytes` bytes (1 to 8) as a big-endian unsigned number: 00 00 01 02 read as 4 bytes
    // gives 258.
    uint64_t word(int bytes) {
        unsigned char b[8] = {};
        if (!good || std::fread(b, 1, static_cast<size_t>(bytes), file) != static_cast<size_t>(bytes)) {
            good = false;
            return 0;
        }
        uint64_t value = 0;
        for (int k = 0; k < bytes; ++k) value = value << 8 | b[k];
        return value;
    }
    uint64_t count() { return word(wide ? 8 : 4); }
    void skip(uint64_t bytes) {
        // A jump over 2^40 bytes fails the header instead of being cast to a long for fseek.
        if (good && (bytes > (1ull << 40) || std::fseek(file, static_cast<long>(bytes), SEEK_CUR) != 0)) good = false;
    }
    std::string name() {
        const uint64_t length = count();
        // A length above 1 MB fails instead of allocating whatever the header declares.
        if (!good || length > 1024 * 1024) {
            good = false;
            return "";
        }
        std::string text(length, '\0');
        if (length > 0 && std::fread(&text[0], 1, length, file) != length) good = false;
        // Names are padded to a multiple of four: a length of 5 skips 3 bytes, a length of 8 skips
        // none.
        skip((4 - length % 4) % 4);
        return text;
    }
};

// Sizes past any file (4 EB) are held at that: a header may declare anything.
constexpr uint64_t kBeyondAnyFile = 1ull << 62;

// Multiplies with overflow checked: 2^40 times 2^30 overflows and gives kBeyondAnyFile, as does
// any product above it.
uint64_t product(uint64_t a, uint64_t b) {
    uint64_t p = 0;
    return __builtin_mul_overflow(a, b, &p) || p > kBeyondAnyFile ? kBeyondAnyFile : p;
}

int typeSize(uint64_t type) {
    switch (type) {
        case 1: case 2: case 7: return 1;   // byte, char, ubyte
        case 3: case 8: return 2;           // short, ushort
        case 4: case 5: case 9: return 4;   // int, float, uint
        case 6: case 10: case 11: return 8; // double, int64, uint64
        default: return 0;
    }
}

// A zero tag with a zero count means there is no list. Any other tag than 0x0C fails the header,
// and so does an unknown type. Each attribute's values are skipped by count times element size,
// padded to four bytes.
void skipAttributes(Header& h) {
    const uint64_t tag = h.word(4);
    const uint64_t attributes = h.count();
    if (tag == 0 && attributes == 0) return;  // absent
    if (tag != 0x0C) {
        h.good = false;
        return;
    }
    for (uint64_t a = 0; a < attributes && h.good; ++a) {
        h.name();
        const int size = typeSize(h.word(4));
        const uint64_t values = h.count();
        // A count capped at 2^36, times an element size of at most 8, cannot overflow.
        if (size == 0 || values > (1ull << 36)) {
            h.good = false;
            return;
        }
        const uint64_t bytes = values * static_cast<uint64_t>(size);
        h.skip((bytes + 3) / 4 * 4);
    }
}

}  // namespace

bool readClassicLayout(const std::string& path, ClassicLayout& layout) {
    layout = ClassicLayout{};
    std::error_code code;
    const auto bytes = std::filesystem::file_size(path, code);
    if (code) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    Header h;
    h.file = file;
    char magic[4] = {};
    const bool classic = std::fread(magic, 1, 4, file) == 4 && magic[0] == 'C' && magic[1] == 'D' &&
                         magic[2] == 'F' && (magic[3] == 1 || magic[3] == 2 || magic[3] == 5);
    if (!classic) {
        std::fclose(file);
        return false;
    }
    // Version 5 widens the counts to 8 bytes. Versions 2 and 5 write 8-byte data offsets, version
    // 1 writes 4-byte ones.
    h.wide = magic[3] == 5;
    const int offsetBytes = magic[3] == 1 ? 4 : 8;
    h.count();  // the number of records: the file's length decides what is there
    // Dimensions: their lengths, 0 for the record dimension.
    std::vector<uint64_t> lengths;
    uint64_t tag = h.word(4), entries = h.count();
    if (tag == 0x0A) {
        // At most 65536 dimensions are read. A stored length of 0 marks the record dimension,
        // which the variable loop tests for.
        for (uint64_t d = 0; d < entries && h.good && d < 65536; ++d) {
            h.name();
            lengths.push_back(h.count());
        }
    } else if (tag != 0 || entries != 0) {
        h.good = false;
    }
    skipAttributes(h);
    tag = h.word(4);
    entries = h.count();
    if (tag == 0x0B) {
        int records = 0;
        int64_t lastRecordSize = 0;
        for (uint64_t v = 0; v < entries && h.good && v < 65536; ++v) {
            ClassicVariable variable;
            variable.name = h.name();
            const uint64_t dims = h.count();
            if (dims > 1024) h.good = false;
            uint64_t size = 1;
            for (uint64_t k = 0; k < dims && h.good; ++k) {
                const uint64_t dim = h.count();
                if (dim >= lengths.size()) {
                    h.good = false;
                    break;
                }
                // Only a first dimension of length 0 makes a record variable, and it stays out of
                // size, so size is one record's cells: floats over (time, 10, 20) give size 200
                // and variable.size 800.
                if (k == 0 && lengths[dim] == 0) variable.record = true;
                else size = product(size, lengths[dim]);
            }
            skipAttributes(h);
            const int type = typeSize(h.word(4));
            h.count();  // vsize as written: taken from the dimensions, which it may not hold past 4 GB
            // The offset is clamped so that begin plus sizes in classicDataEnd stays within int64.
            variable.begin = static_cast<int64_t>(std::min(h.word(offsetBytes), kBeyondAnyFile));
            variable.size = static_cast<int64_t>(product(size, static_cast<uint64_t>(type)));
            if (type == 0) h.good = false;
            if (variable.record) {
                ++records;
                lastRecordSize = variable.size;
                layout.recordBytes = std::min<int64_t>(layout.recordBytes + (variable.size + 3) / 4 * 4,
                                                       static_cast<int64_t>(kBeyondAnyFile));
            }
            layout.variables.push_back(variable);
        }
        // A lone record variable's records are not padded.
        if (records == 1) layout.recordBytes = lastRecordSize;
    } else if (tag != 0 || entries != 0) {
        h.good = false;
    }
    std::fclose(file);
    layout.fileBytes = static_cast<int64_t>(bytes);
    // On failure the partly filled layout is dropped whole, fileBytes included.
    if (!h.good) layout = ClassicLayout{};
    return h.good;
}

// Step s of a record variable ends at begin + s * recordBytes + size: begin 1000, recordBytes 400,
// size 100 and step 3 give 2300. A step whose offset would pass kBeyondAnyFile gives INT64_MAX.
int64_t classicDataEnd(const ClassicLayout& layout, const std::string& name, int64_t step) {
    const int64_t beyond = static_cast<int64_t>(kBeyondAnyFile);
    for (const ClassicVariable& variable : layout.variables) {
        if (variable.name != name) continue;
        if (!variable.record || layout.recordBytes == 0) return variable.begin + variable.size;
        if (step >= beyond / layout.recordBytes) return INT64_MAX;
        return std::min(beyond, variable.begin + step * layout.recordBytes) + variable.size;
    }
    return -1;
}
