// An image of the view as the capture reads it back: what the map furniture
// is laid over and what the image files are written from.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/legend_image.h"

// Interleaved 8-bit RGB, rows top-down, no padding.
struct CapturedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Where legends and other map furniture were laid, so that what goes
    // over the image later (the frame label) can keep clear of them.
    std::vector<PixelBox> furniture;
};
