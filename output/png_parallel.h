// PNG encoding of one image on several cores: the image is cut into strips
// of rows, each strip filtered and deflated on its own thread, and the pieces
// joined into the single zlib stream PNG requires. Used by png_encoder.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "output/png_encoder.h"

// Row y of the image as interleaved RGB: a pointer into the image, or into
// `scratch` (resized as needed) when the image is planar.
const uint8_t* interleavedRow(const RgbRows& image, int y, std::vector<uint8_t>& scratch);

// Writes the whole PNG file (signature to IEND) to `file` using up to
// `threads` threads (at least 1), with the filter and zlib level of
// `options`. The result decodes to the same pixels whatever the thread
// count. Returns "" on success, else why not (write errors are left on the
// stream for the caller to read).
std::string encodePngInStrips(FILE* file, const RgbRows& image, const PngWriteOptions& options,
                              int threads);
