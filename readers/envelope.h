// The envelope of a result series in one streaming pass: per cell the
// greatest value, the step it first exceeded a threshold (arrival) and how
// many steps it stayed above it (duration). Only one file's cells (in row
// strips) and the three results are held at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct EnvelopeResult {
    int32_t width = 0, height = 0;
    double geoTransform[6] = {0, 1, 0, 0, 0, 1};  // of the series' first file
    std::string projection;                       // its WKT, may be empty
    double threshold = 0;
    int32_t steps = 0;                            // files taken into account
    // Rows top-down as in the files (row 0 is the northernmost). A cell is
    // wet in a step when its value is not no-data and greater than the
    // threshold; cells never wet hold the no-data values below in all three.
    std::vector<float> maximum;     // greatest value over the wet steps' files
    std::vector<int32_t> arrival;   // 1-based step of the first wet file
    std::vector<int32_t> duration;  // number of wet files
    std::vector<std::string> skipped;  // names left out (other size or cell size, unreadable)
};

constexpr float envelopeMaximumNoData = -9999.0f;
constexpr int32_t envelopeCountNoData = -1;

// Reads folder/name for every name in order (steps count the files taken,
// from 1). A file whose size or cell size differs from the first file's, or
// that cannot be read, is skipped with one line "skipped <path>: <why>" on
// messages (none when null). False with a one-line error when no file can be
// taken at all, or when the three results (12 bytes a cell) would not fit in
// the memory this process can still be given (model/memory_limits.h).
bool computeEnvelope(const std::string& folder, const std::vector<std::string>& names, double threshold,
                     EnvelopeResult& result, std::string& error, FILE* messages = stdout);
