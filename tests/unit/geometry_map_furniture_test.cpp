// The scale bar's round lengths and its judgement of a view, the north
// arrow's turn, and where the furniture goes in an image.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/legend_composite.h"
#include "geometry/legend_layout.h"
#include "geometry/north_arrow.h"
#include "geometry/scale_bar.h"
#include "geometry/view_scale.h"

namespace {

TEST(ScaleBar, RoundLengthAndBarPixelsFromPixelsPerMetre) {
    struct Case {
        double pixelsPerMetre;
        int maxPixels;
        double metres;
        int pixels;
        const char* text;
    };
    const Case cases[] = {
        {1, 150, 100, 100, "100 m"},
        {0.3, 150, 500, 150, "500 m"},     // exactly the longest bar
        {0.29, 150, 500, 145, "500 m"},
        {0.1, 150, 1000, 100, "1 km"},
        {0.0004, 150, 200000, 80, "200 km"},
        {0.001, 150, 100000, 100, "100 km"},
        {50, 150, 2, 100, "2 m"},
        {1000, 150, 0.1, 100, "0.1 m"},
        {4000, 150, 0.02, 80, "0.02 m"},
        {0.75, 40, 50, 38, "50 m"},        // 37.5 rounds up
        {3.4641016, 150, 20, 69, "20 m"},  // 100 m up, straight down, 400 pixels high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerMetre);
        const ScaleBarLength length = roundScaleBarLength(c.pixelsPerMetre, c.maxPixels);
        EXPECT_DOUBLE_EQ(length.metres, c.metres);
        EXPECT_EQ(length.pixels, c.pixels);
        EXPECT_EQ(length.text, c.text);
        EXPECT_LE(length.pixels, c.maxPixels);
    }
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) EXPECT_EQ(roundScaleBarLength(bad, 150).pixels, 0) << bad;
    EXPECT_EQ(roundScaleBarLength(1, 0).pixels, 0);
}

// Straight down one pixel spans 2 d tan 30 / H; the bar is judged over half
// its length above and below the centre.
TEST(ScaleBar, ViewsTooObliqueForOneScaleHideTheBar) {
    struct Case {
        double depth, pitch;
        int width, height;
        bool shown;
    };
    const Case cases[] = {
        {100, -90, 400, 400, true},    {100, -30, 1000, 1000, true},  {100, -15, 1000, 1000, false},
        {100, 0, 1000, 1000, false},   {100, 20, 1000, 1000, false},  {NAN, -90, 400, 400, false},
        {-5, -90, 400, 400, false},
        // A full bar of 150 pixels (100 m) in a view 1000 pixels high: it
        // changes by 17 % at -45 and 31 % at -30, 38 % at -25.
        {577.4, -45, 1000, 1000, true}, {577.4, -30, 1000, 1000, true}, {577.4, -25, 1000, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const ScaleBarPlan plan = scaleBarAtCentre(c.depth, c.pitch, c.width, c.height, 1);
        EXPECT_EQ(plan.shown, c.shown) << plan.hiddenBecause;
        EXPECT_EQ(plan.hiddenBecause.empty(), c.shown);
        if (!std::isfinite(c.depth) || c.depth <= 0) continue;
        const double metresPerPixel = 2 * c.depth * std::tan(M_PI / 6) / c.height;
        EXPECT_NEAR(plan.metresPerPixel, metresPerPixel, 1e-9);
        EXPECT_EQ(plan.length.pixels, roundScaleBarLength(1 / metresPerPixel, 150).pixels);
    }
    // A narrow image keeps the bar within a third of its width.
    EXPECT_LE(scaleBarAtCentre(100, -90, 240, 800, 1).length.pixels, 80);
    // An image four times larger: the same length, four times the pixels.
    const ScaleBarPlan one = scaleBarAtCentre(100, -90, 400, 400, 1), four = scaleBarAtCentre(100, -90, 1600, 1600, 4);
    EXPECT_DOUBLE_EQ(four.length.metres, one.length.metres);
    EXPECT_NEAR(four.length.pixels, 4 * one.length.pixels, 2);
}

TEST(NorthArrow, TurnsAgainstTheHeading) {
    const double cases[][2] = {{0, 0},     {90, 270},  {-90, 90},  {45, 315},    {180, 180},
                               {360, 0},   {720.5, 359.5}, {-450, 90}, {1e-13, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_NEAR(std::remainder(northArrowAngle(c[0]) - c[1], 360.0), 0, 1e-9) << c[0];
    for (const auto& c : cases) EXPECT_LT(northArrowAngle(c[0]), 360) << c[0];
}

// Ink (dark) pixels of an image, as a mask.
std::vector<bool> inkOf(const RgbaImage& image) {
    std::vector<bool> ink(static_cast<size_t>(image.width) * image.height);
    for (size_t k = 0; k < ink.size(); ++k) ink[k] = image.pixels[4 * k] < 100;
    return ink;
}

TEST(NorthArrow, AQuarterTurnOfTheHeadingTurnsTheImage) {
    const NorthArrowImage up = buildNorthArrowImage(northArrowAngle(0), 2, defaultFontCandidates());
    const NorthArrowImage left = buildNorthArrowImage(northArrowAngle(90), 2, defaultFontCandidates());
    ASSERT_EQ(up.image.width, left.image.width);
    ASSERT_EQ(up.image.width, up.image.height);
    const int n = up.image.width;
    // Looking east, north is on the left: the upright image turned a
    // quarter counter-clockwise, pixel (x, y) from pixel (n-1-y, x).
    int differing = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = left.image.pixels[(static_cast<size_t>(y) * n + x) * 4 + c];
                const int b = up.image.pixels[(static_cast<size_t>(x) * n + (n - 1 - y)) * 4 + c];
                if (std::abs(a - b) > 2) ++differing;
            }
    EXPECT_EQ(differing, 0);
    // Upright, the tip and the N lie above the middle and only the dart's
    // feet below it; turned, they lie left.
    const std::vector<bool> ink = inkOf(up.image);
    int above = 0, below = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (ink[static_cast<size_t>(y) * n + x]) (y < n / 2 ? above : below) += 1;
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    int topRows = 0;
    for (int y = 0; y < n / 4; ++y)
        for (int x = 0; x < n; ++x) topRows += ink[static_cast<size_t>(y) * n + x];
    EXPECT_GT(topRows, 0) << "the N beyond the tip";
    int bottomRows = 0;
    for (int y = n - n / 8; y < n; ++y)
        for (int x = 0; x < n; ++x) bottomRows += ink[static_cast<size_t>(y) * n + x];
    EXPECT_EQ(bottomRows, 0);
}

TEST(FurnitureLayout, OneLegendTopRightIsTodaysPlacement) {
    struct Case {
        int width, height, legendWidth, legendHeight;
        double scale;
    };
    const Case cases[] = {{1000, 800, 120, 250, 1}, {4000, 3200, 480, 1000, 4}, {100, 80, 120, 250, 1},
                          {300, 300, 90, 260, 1}};
    for (const Case& c : cases) {
        FurnitureSizes sizes;
        sizes.legendWidth[0] = c.legendWidth;
        sizes.legendHeight[0] = c.legendHeight;
        const PixelBox box =
            layoutMapFurniture(c.width, c.height, c.scale, MapCorner::topRight, sizes).legends[0];
        const PixelBox today = legendPlacement(c.width, c.height, c.legendWidth, c.legendHeight, c.scale);
        EXPECT_EQ(box.left, today.left);
        EXPECT_EQ(box.top, today.top);
        EXPECT_EQ(box.width, today.width);
        EXPECT_EQ(box.height, today.height);
    }
}

bool overlap(const PixelBox& a, const PixelBox& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

bool inside(const PixelBox& box, int width, int height) {
    return box.left >= 0 && box.top >= 0 && box.left + box.width <= width && box.top + box.height <= height;
}

// Every corner: the legends in it, side by side when the height holds only
// one, the scale bar and the arrow together in a free bottom corner, the
// arrow over the bar's slot even while the bar is hidden; nothing overlaps.
TEST(FurnitureLayout, PiecesKeepToTheirCornersWithoutOverlapping) {
    const MapCorner corners[] = {MapCorner::topLeft, MapCorner::topRight, MapCorner::bottomLeft,
                                 MapCorner::bottomRight};
    for (int height : {1000, 400}) {
        for (MapCorner corner : corners) {
            SCOPED_TRACE(std::string(mapCornerName(corner)) + " " + std::to_string(height));
            FurnitureSizes sizes;
            sizes.legendWidth[0] = 120;
            sizes.legendHeight[0] = 250;
            sizes.legendWidth[1] = 100;
            sizes.legendHeight[1] = 240;
            sizes.scaleBarWidth = 130;
            sizes.scaleBarHeight = sizes.scaleBarSlotHeight = 37;
            sizes.northWidth = sizes.northHeight = 52;
            const FurnitureBoxes boxes = layoutMapFurniture(1000, height, 1, corner, sizes);
            const PixelBox all[] = {boxes.legends[0], boxes.legends[1], boxes.scaleBar, boxes.northArrow};
            for (int a = 0; a < 4; ++a) {
                EXPECT_TRUE(inside(all[a], 1000, height)) << a;
                for (int b = a + 1; b < 4; ++b) EXPECT_FALSE(overlap(all[a], all[b])) << a << " and " << b;
            }
            const bool top = corner == MapCorner::topLeft || corner == MapCorner::topRight;
            const bool left = corner == MapCorner::topLeft || corner == MapCorner::bottomLeft;
            const PixelBox& first = boxes.legends[0];
            EXPECT_EQ(left ? first.left : 1000 - first.left - first.width, 10);
            EXPECT_EQ(top ? first.top : height - first.top - first.height, 10);
            // The second legend stacks away from the corner, or beside it when the height is short.
            const PixelBox& second = boxes.legends[1];
            if (height == 1000) {
                EXPECT_EQ(top ? second.top : height - second.top - second.height, 10 + 250 + 10);
            } else {
                EXPECT_EQ(second.top + (top ? 0 : second.height), first.top + (top ? 0 : first.height));
                EXPECT_EQ(left ? second.left : 1000 - second.left - second.width, 10 + 120 + 10);
            }
            // The scale bar at the bottom, left unless the legends are there.
            const bool barLeft = corner != MapCorner::bottomLeft;
            EXPECT_EQ(boxes.scaleBar.top, height - 10 - 37);
            EXPECT_EQ(barLeft ? boxes.scaleBar.left : 1000 - boxes.scaleBar.left - 130, 10);
            EXPECT_EQ(boxes.northArrow.top, height - 10 - 37 - 10 - 52);
            EXPECT_EQ(barLeft ? boxes.northArrow.left : 1000 - boxes.northArrow.left - 52, 10);
            // Hidden bar: its slot stays, so the arrow does not move.
            FurnitureSizes hidden = sizes;
            hidden.scaleBarWidth = hidden.scaleBarHeight = 0;
            const FurnitureBoxes without = layoutMapFurniture(1000, height, 1, corner, hidden);
            EXPECT_EQ(without.northArrow.top, boxes.northArrow.top);
            EXPECT_EQ(without.northArrow.left, boxes.northArrow.left);
        }
    }
}

}  // namespace
