// The legend's corner and its blend over a captured image.
#include <vector>

#include <gtest/gtest.h>

#include "geometry/legend_composite.h"

namespace {

TEST(LegendComposite, PlacedTopRightWithAMarginThatScales) {
    const PixelBox one = legendPlacement(1000, 800, 120, 250, 1);
    EXPECT_EQ(one.left, 1000 - 10 - 120);
    EXPECT_EQ(one.top, 10);
    const PixelBox four = legendPlacement(4000, 3200, 480, 1000, 4);
    EXPECT_EQ(four.left, 4 * one.left);
    EXPECT_EQ(four.top, 4 * one.top);
    // No room: it starts at the edge instead of outside the image.
    const PixelBox tight = legendPlacement(100, 80, 120, 250, 1);
    EXPECT_EQ(tight.left, 0);
    EXPECT_EQ(tight.top, 0);
}

TEST(LegendComposite, BlendsByAlphaAndCutsAtTheEdges) {
    const int w = 4, h = 3;
    std::vector<uint8_t> rgb(w * h * 3, 100);
    RgbaImage overlay = makeImage(3, 2, Rgb{200, 0, 255}, 255);
    overlay.pixels[3] = 0;      // first pixel transparent
    overlay.pixels[4 + 3] = 128;  // second half covering
    // Two columns and one row stick out past the right and bottom edges.
    compositeRgba(rgb.data(), w, h, overlay, 2, 2);
    auto at = [&](int x, int y, int c) { return rgb[(y * w + x) * 3 + c]; };
    EXPECT_EQ(at(2, 2, 0), 100);  // alpha 0: unchanged
    EXPECT_EQ(at(3, 2, 0), (200 * 128 + 100 * 127 + 127) / 255);
    EXPECT_EQ(at(3, 2, 1), (0 * 128 + 100 * 127 + 127) / 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y < 2 || x < 2) {
                EXPECT_EQ(at(x, y, 0), 100) << x << "," << y;
            }
    // Entirely outside, or at negative offsets: nothing written out of bounds.
    std::vector<uint8_t> copy = rgb;
    compositeRgba(rgb.data(), w, h, makeImage(3, 3, Rgb{0, 0, 0}, 255), 10, -10);
    EXPECT_EQ(rgb, copy);
    compositeRgba(rgb.data(), w, h, makeImage(3, 3, Rgb{0, 0, 0}, 255), -2, -2);
    EXPECT_EQ(at(0, 0, 0), 0);
    EXPECT_EQ(at(0, 0, 2), 0);
    EXPECT_EQ(at(1, 0, 0), 100);  // only the corner pixel is covered
    EXPECT_EQ(at(0, 1, 0), 100);
}

}  // namespace
