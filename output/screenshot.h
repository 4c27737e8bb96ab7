// Screenshots at a whole multiple of the window size, written as RGB PNG.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/context.h"
#include "output/image_capture.h"
#include "output/png_encoder.h"

// Draws the view k times enlarged (output/image_capture.h) and writes the
// (k * windowWidth) x (k * windowHeight) image as an 8-bit RGB PNG, complete
// or not at all (output/png_encoder.h); with ExistingImage::Keep an existing
// file is never replaced. Needs the GL context; restores the window's
// viewport but leaves the redraw of the window to the caller. Prints one line
// "could not write image <path>: <why>" and returns false on failure.
bool captureScreenshot(ViewerContext& ctx, const std::string& fileName, int factor,
                       ExistingImage existing);

// Writes a captured image with writePng at its defaults; the failure line
// goes to messages, after prefix.
bool writeCapturedPng(const std::string& path, const CapturedImage& image, ExistingImage existing,
                      FILE* messages, const char* prefix = "");

// Copies one bottom-up RGB tile (a from the left, b from the bottom) of a
// k x k tiled image into top-down colour planes of width k * tileWidth.
void placeTile(const uint8_t* tile, int tileWidth, int tileHeight, int a, int b, int factor,
               uint8_t* red, uint8_t* green, uint8_t* blue);

// Writes three byte planes as an 8-bit RGB PNG (zlib level 5) through GDAL.
// Prints a message naming the file and returns false when it cannot.
bool writePngRgb(std::string fileName, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue, int width, int height);
