// 8-bit RGB PNG files written quickly and never left half-written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Top-down rows of an image, either interleaved (r g b r g b ..., width * 3
// bytes a row, no padding) or as three planes of width bytes a row.
struct RgbRows {
    int width = 0;
    int height = 0;
    const uint8_t* interleaved = nullptr;  // set this, or all three planes
    const uint8_t* red = nullptr;
    const uint8_t* green = nullptr;
    const uint8_t* blue = nullptr;
};

enum class ExistingImage {
    Replace,  // batch shots: a new run overwrites the old series
    Keep,     // screenshots: an existing file is never touched, the write fails
};

// Row filters (predictors) tried before deflate.
enum class PngFilter {
    Up,        // the row above: one pass, fastest for rendered frames
    Adaptive,  // the best of all five per row, as libpng (and GDAL) choose
    None,
    Sub,
    Paeth,
};

struct PngWriteOptions {
    int zlibLevel = 5;  // what the GDAL path (ZLEVEL=5) used
    PngFilter filter = PngFilter::Up;
    // Threads deflating the image: 0 one per core, 1 this thread only
    // (libspng). More than one cuts the image into strips (png_parallel.h);
    // the pixels are the same either way, the bytes differ slightly.
    int threads = 0;
    ExistingImage existing = ExistingImage::Replace;
    FILE* messages = stdout;  // where the failure line goes; nullptr: nowhere
    const char* messagePrefix = "";  // before the failure line ("vemo-render: ")
};

// Encodes the image as 8-bit RGB PNG into ".<name>.tmp-XXXXXX" in the target's
// folder, checks every write and the final flush (no fsync), gives it the
// permissions a newly created file gets (0666 less the umask), then moves it
// to `path`: rename() for Replace, an atomic no-replace link for Keep.
// On any failure (bad size, unwritable folder, full disk or file size limit,
// an existing file with Keep) prints "could not write image <path>: <why>" on
// options.messages, returns false, and leaves neither the temporary file nor
// anything new under `path` (with Keep an existing file is left as it was).
bool writePng(const std::string& path, const RgbRows& image, const PngWriteOptions& options = {});
