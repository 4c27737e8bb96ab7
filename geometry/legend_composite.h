// Where the legend goes in an image and how it is laid over it: the same
// corner at every size, so a screenshot shows what the window shows, scaled.
#pragma once

#include <cstdint>

#include "geometry/legend_image.h"

// The legend's box in an image of imageWidth x imageHeight: the top-right
// corner, round(10 x scale) pixels in from both edges. A legend wider or
// taller than the room left starts at the left or top edge instead (and is
// cut off by compositeRgba).
PixelBox legendPlacement(int imageWidth, int imageHeight, int legendWidth, int legendHeight, double scale);

// Lays overlay (straight alpha) over interleaved 8-bit RGB rows (top-down, no
// padding), overlay's top-left at (left, top); parts outside are cut off.
// Each channel becomes (o x a + d x (255 - a)) / 255, rounded.
void compositeRgba(uint8_t* rgb, int width, int height, const RgbaImage& overlay, int left, int top);

// Sets every pixel's alpha to 255 (colours stay as they are).
void makeOpaque(RgbaImage& image);
