// Shared by the fuzz targets: a private scratch folder, file writing, a
// reader that turns fuzz bytes into structured values, and a check that
// aborts (which libFuzzer and the corpus replay both report as a failure).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#define FUZZ_CHECK(condition, ...)                                                 \
    do {                                                                           \
        if (!(condition)) {                                                        \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  ", __FILE__,    \
                         __LINE__, #condition);                                    \
            std::fprintf(stderr, __VA_ARGS__);                                     \
            std::fprintf(stderr, "\n");                                            \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

// One folder per process, made on first use and removed at exit (libFuzzer
// may leave through _Exit, so scripts/fuzz.sh also gives each run a TMPDIR of
// its own and removes that).
inline const std::string& scratchFolder() {
    static std::string made;
    static const std::string folder = [] {
        // Memory-backed unless TMPDIR says otherwise: rewriting a file on ext4
        // by truncation starts a disk write on every close.
        const char* tmp = std::getenv("TMPDIR");
        std::string parent = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = parent + "/vemo-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

inline void writeFileBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// One input as several files: its parts between '|' bytes go to the paths in
// turn; a path the input has no part for is removed, so no file of an
// earlier input stays behind.
inline void writeFilesSplitAtBars(const uint8_t* data, size_t size, const std::string* paths, size_t count) {
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t file = 0; file < count; ++file) {
        if (start > size) {
            std::remove(paths[file].c_str());
            continue;
        }
        size_t end = start;
        while (end < size && text[end] != '|') ++end;
        writeFileBytes(paths[file], text + start, end - start);
        start = end + 1;
    }
}

// Fuzz bytes read front to back; past the end every read gives zeros, so
// any input decodes to something.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }

    template <class T>
    T raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A double drawn mostly from the values that break arithmetic (NaN,
    // infinities, signed zero, extremes, denormals) and from small numbers,
    // sometimes from eight raw bytes.
    double number() {
        const uint8_t selector = byte();
        switch (selector % 16) {
            case 0: return NAN;
            case 1: return INFINITY;
            case 2: return -INFINITY;
            case 3: return 0.0;
            case 4: return -0.0;
            case 5: return DBL_MAX;
            case 6: return -DBL_MAX;
            case 7: return DBL_TRUE_MIN;
            case 8: return (selector & 16) ? 1e300 : -1e12;
            case 9:
            case 10:
            case 11: return raw<int16_t>() / 8.0;
            case 12:
            case 13: return raw<double>();
            case 14: return static_cast<double>(raw<int32_t>());
            default: return static_cast<int8_t>(byte()) / 64.0;
        }
    }

    // A float value of a raster cell: mostly small, sometimes special.
    float cell() {
        const uint8_t selector = byte();
        switch (selector % 8) {
            case 0: return NAN;
            case 1: return (selector & 8) ? INFINITY : -INFINITY;
            case 2: return raw<float>();
            case 3: return (selector & 8) ? FLT_MAX : -FLT_MAX;
            default: return static_cast<int8_t>(byte()) / 4.0f;
        }
    }
};

// Equal as stored, with every NaN equal to every NaN.
inline bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
