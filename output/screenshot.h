// Screenshots at a whole multiple of the window size, written as RGB PNG.
#pragma once

#include <cstdint>
#include <string>

#include "model/context.h"

// Renders the view k x k times into enlarged, shifted viewports and writes the
// assembled (k * windowWidth) x (k * windowHeight) image. Needs the GL context;
// restores the window's viewport but leaves the redraw of the window to the
// caller.
void captureScreenshot(ViewerContext& ctx, const std::string& fileName, int factor);

// Copies one bottom-up RGB tile (a from the left, b from the bottom) of a
// k x k tiled image into top-down colour planes of width k * tileWidth.
void placeTile(const uint8_t* tile, int tileWidth, int tileHeight, int a, int b, int factor,
               uint8_t* red, uint8_t* green, uint8_t* blue);

// Writes three byte planes as an 8-bit RGB PNG (zlib level 5) through GDAL.
// Prints a message naming the file and returns false when it cannot.
bool writePngRgb(std::string fileName, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue, int width, int height);
