/*
 * Places the legend in the top-right corner of an image and blends its straight-alpha RGBA pixels
 * over the image's RGB rows. After makeOpaque sets every alpha to 255, compositing copies the
 * overlay's colours unchanged.
 */
#include "geometry/legend_composite.h"

#include <algorithm>
#include <cmath>

PixelBox legendPlacement(int imageWidth, int imageHeight, int legendWidth, int legendHeight, double scale) {
    const int margin = furnitureMargin(scale);
    PixelBox box;
    box.width = legendWidth;
    box.height = legendHeight;
    box.left = std::max(0, imageWidth - margin - legendWidth);
    box.top = legendHeight + 2 * margin <= imageHeight ? margin : 0;
    return box;
}

void compositeRgba(uint8_t* rgb, int width, int height, const RgbaImage& overlay, int left, int top) {
    const int y0 = std::max(0, top), y1 = std::min(height, top + overlay.height);
    const int x0 = std::max(0, left), x1 = std::min(width, left + overlay.width);
    for (int y = y0; y < y1; ++y) {
        // Offsetting by y - top and x0 - left makes a negative left or top skip the clipped part
        // of the overlay.
        const uint8_t* source = overlay.pixels.data() + (static_cast<size_t>(y - top) * overlay.width + (x0 - left)) * 4;
        uint8_t* target = rgb + (static_cast<size_t>(y) * width + x0) * 3;
        for (int x = x0; x < x1; ++x, source += 4, target += 3) {
            const unsigned a = source[3];
            for (int c = 0; c < 3; ++c)
                target[c] = static_cast<uint8_t>((source[c] * a + target[c] * (255 - a) + 127) / 255);
        }
    }
}

void makeOpaque(RgbaImage& image) {
    for (size_t k = 3; k < image.pixels.size(); k += 4) image.pixels[k] = 255;
}
