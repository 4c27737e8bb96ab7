/*
 * Tests the colour-bar legend end to end: niceTicks picks the tick values, legendNumber and
 * tickLabel turn them into text, and buildLegendImage or buildLegendImageToFit draws an RGBA panel
 * with the bar, tick marks, labels and title. The returned LegendImage gives the bar and title
 * boxes, the tick texts and their rows, so the tests can read pixels straight from image.pixels:
 * four bytes per pixel, row by row. The helpers pixelRgb, pixelAlpha and inkIn do that reading.
 * The last test checks the text rasterizer the legend draws with.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/colour_ramp.h"
#include "geometry/legend_image.h"
#include "geometry/text_raster.h"

namespace {

// Used for the range with an infinite end, which must give no ticks.
const double inf = std::numeric_limits<double>::infinity();

// Each expected list is what the fewest 1, 2 or 5 × 10^n step within maxCount gives. For 0.03 ..
// 2.52 at most 6, a step of 0.2 would give 0.2 .. 2.4, twelve ticks, so 0.5 wins with five. For
// 1234 .. 98765, a step of 10000 gives nine ticks and 20000 gives four.
TEST(NiceTicks, RoundStepsOfOneTwoFiveWithinTheRange) {
    struct Case {
        double min, max;
        int maxCount;
        // Compared with == as whole vectors, so ticks like 0.1, 0.2 and 0.3 must be exactly those
        // literals, not sums that drift by one bit.
        std::vector<double> ticks;
    } cases[] = {
        {0, 10, 6, {0, 2, 4, 6, 8, 10}},
        {0, 10, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 10, 5, {0, 5, 10}},
        {10, 0, 6, {0, 2, 4, 6, 8, 10}},
        {0.03, 2.52, 6, {0.5, 1, 1.5, 2, 2.5}},
        {0, 0.3, 4, {0, 0.1, 0.2, 0.3}},
        {-7, 13, 6, {-5, 0, 5, 10}},
        {-0.25, 0.25, 6, {-0.2, -0.1, 0, 0.1, 0.2}},
        {101.3, 104.9, 6, {102, 103, 104}},
        {1234, 98765, 6, {20000, 40000, 60000, 80000}},
        {1e15, 1e15 + 1, 2, {1e15, 1e15 + 1}},
        {0.21, 0.29, 1, {0.25}},
        {0.21, 0.24, 1, {}},  // 0.01 and 0.02 give too many, 0.05 none
        {5, 5, 6, {5}},
        {-0.0, 0.0, 6, {0}},
        {0, 10, 0, {}},
        {0, inf, 6, {}},
        {std::nan(""), 1, 6, {}},
        {-1.7e308, 1.7e308, 6, {}},
    };
    // A reversed range gives the same ascending ticks. Zero, infinite, NaN or overflowing inputs
    // give an empty list.
    for (const Case& c : cases) {
        std::vector<double> ticks = niceTicks(c.min, c.max, c.maxCount);
        EXPECT_EQ(ticks, c.ticks) << c.min << " .. " << c.max << " at most " << c.maxCount;
        // Both the -0.0 .. 0.0 case and the zero inside -0.25 .. 0.25 must give +0, or the label
        // could read "-0".
        for (double t : ticks) EXPECT_FALSE(std::signbit(t) && t == 0) << "negative zero";
    }
}

// Ranges the scene accepts, however tiny, denormal or huge against their
// size: a few ticks, inside the range and in order, and a legend, at once
// (a tick count stepped past 2^53 never ended).
TEST(NiceTicks, EveryAcceptedRangeEndsInALegend) {
    // The smallest positive double, so these ranges are only one to three units of the last place
    // wide.
    const double denormal = std::numeric_limits<double>::denorm_min();
    const struct {
        double min, max;
    } ranges[] = {
        {1, 1.0000000000000002},  {1e-320, 2e-320},        {denormal, 3 * denormal},
        {-1.0000000000000002, -1}, {2e-320, 1e-320},        {1e300, 1.7e308},
        {-1.7e308, 1e308},        {1e16, 1e16 + 2},        {4503599627370496.0, 4503599627370498.0},
        {-1e-310, 1e-310},        {7e-320, 7e-320},        {0, denormal},
    };
    // Dereferenced without a check, so every test here depends on the built-in "viridis" and
    // "depth" ramps being found.
    const ColourRamp ramp = *findBuiltInRamp("viridis");
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.min << " .. " << r.max);
        // A tick may lie up to one range width outside the range. On ranges one ulp wide, rounding
        // to a step cannot land exactly inside.
        const std::vector<double> ticks = niceTicks(r.min, r.max, 6);
        EXPECT_LE(ticks.size(), 6u);
        const double lo = std::min(r.min, r.max), hi = std::max(r.min, r.max);
        for (size_t k = 0; k < ticks.size(); ++k) {
            EXPECT_TRUE(std::isfinite(ticks[k]));
            EXPECT_GE(ticks[k], lo - (hi - lo));
            EXPECT_LE(ticks[k], hi + (hi - lo));
            if (k > 0) {
                EXPECT_LT(ticks[k - 1], ticks[k]);
            }
        }
        // However odd the range, scale 1 gives the full 200-pixel bar, at least one label, one row
        // per label, and a width under 400.
        const LegendImage legend = buildLegendImage(ramp, r.min, r.max, "range", 1);
        EXPECT_EQ(legend.bar.height, 200);
        EXPECT_GE(legend.tickTexts.size(), 1u);
        EXPECT_EQ(legend.tickRows.size(), legend.tickTexts.size());
        EXPECT_LT(legend.image.width, 400);
    }
}

// The expected strings show the format. About four significant digits below 10000, whole numbers
// up to 99999, and an exponent from 123456 up or from 0.000123 down. Trailing zeros and float
// noise are dropped.
TEST(LegendNumbers, ShortAndWithoutNoise) {
    const std::pair<double, const char*> numbers[] = {
        {0, "0"},         {-0.0, "0"},          {2.5220000743866, "2.522"}, {100, "100"},
        {-3.14159, "-3.142"}, {12345.6, "12346"}, {99999.4, "99999"},     {123456, "1.23e+05"},
        {0.001, "0.001"}, {0.000123, "1.23e-04"}, {-2e-5, "-2e-05"},      {0.5, "0.5"},
        {1e300, "1e+300"},
    };
    for (const auto& [value, text] : numbers) EXPECT_EQ(legendNumber(value), text) << value;
    // tickLabel takes its decimals from the step. 0.30000000000000004 with step 0.1 prints one
    // decimal, "0.3". A step of 100000 prints 200000 as "2e+05".
    const std::tuple<double, double, const char*> ticks[] = {
        {0.30000000000000004, 0.1, "0.3"}, {2, 0.5, "2"}, {1.5, 0.5, "1.5"}, {-0.0, 1, "0"},
        {20000, 20000, "20000"},           {0.05, 0.05, "0.05"},          {200000, 100000, "2e+05"},
    };
    for (const auto& [value, step, text] : ticks) EXPECT_EQ(tickLabel(value, step), text) << value;
}

// The index is widened to size_t before multiplying, so large images do not overflow int.
Rgb pixelRgb(const RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}
uint8_t pixelAlpha(const RgbaImage& image, int x, int y) {
    return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
}

// Dark pixels (text or tick marks) inside a box.
int inkIn(const RgbaImage& image, PixelBox box) {
    // The box is clipped to the image first. Only the red channel is tested, so "ink" means dark
    // on the light legend panel.
    int count = 0;
    for (int y = std::max(box.top, 0); y < std::min(box.top + box.height, image.height); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.left + box.width, image.width); ++x)
            if (pixelRgb(image, x, y).r < 128) ++count;
    return count;
}

TEST(Legend, BarShowsTheRampTopMaxBottomMinWithTitleAndTicks) {
    ColourRamp ramp = *findBuiltInRamp("viridis");
    // Scale 1 gives the base sizes: a 200 × 18 bar.
    LegendImage legend = buildLegendImage(ramp, 0, 10, "Water depth [m]", 1);
    // An empty error means a font was opened. Without one, no text is drawn and later checks would
    // fail.
    ASSERT_EQ(legend.error, "") << "fonts-dejavu-core is a dependency";
    const RgbaImage& image = legend.image;
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 4);
    const PixelBox bar = legend.bar;
    ASSERT_EQ(bar.height, 200);
    ASSERT_EQ(bar.width, 18);
    ASSERT_LE(bar.top + bar.height, image.height);
    // Row 0 stands for the max and the last row for the min. At r = 99 the value is 10 · 100 / 199
    // ≈ 5.03.
    for (int r = 0; r < bar.height; ++r) {
        // The value a row stands for takes the colour rampColour gives it.
        double value = 10.0 * (bar.height - 1 - r) / (bar.height - 1);
        // Both edge columns are checked, so the whole row width has the same colour.
        for (int x : {bar.left, bar.left + bar.width - 1}) {
            EXPECT_EQ(pixelRgb(image, x, bar.top + r), rampColour(ramp, value, 0, 10)) << "row " << r;
            EXPECT_EQ(pixelAlpha(image, x, bar.top + r), 255);
        }
    }
    // Background: semi-opaque panel, outside the bar and the text.
    EXPECT_EQ(pixelAlpha(image, 0, 0), 200);
    EXPECT_EQ(pixelAlpha(image, image.width - 1, image.height - 1), 200);

    // The two end labels, max then min, come first. Interior ticks follow in ascending order.
    EXPECT_EQ(legend.tickTexts, (std::vector<std::string>{"10", "0", "2", "4", "6", "8"}));
    ASSERT_EQ(legend.tickRows.size(), 6u);
    EXPECT_EQ(legend.tickRows[0], bar.top);
    EXPECT_EQ(legend.tickRows[1], bar.top + bar.height - 1);
    // Entry 4 is "6", which lies 0.4 of the way down from 10. 0.4 · 199 = 79.6, so 80 rows below
    // the bar top.
    EXPECT_EQ(legend.tickRows[4], bar.top + static_cast<int>(std::lround(0.4 * (bar.height - 1))));
    for (int row : legend.tickRows) {
        // A tick mark right of the bar and its label's ink beside it.
        EXPECT_LT(pixelRgb(image, bar.left + bar.width + 1, row).r, 128) << row;
        EXPECT_GT(inkIn(image, {bar.left + bar.width + 5, row - 6, image.width, 12}), 10) << row;
    }
    // The title's text is in its box, with plenty of ink but not filled.
    ASSERT_GT(legend.title.width, 60);
    ASSERT_GT(legend.title.height, 10);
    // More than 80 dark pixels but less than half the box means glyphs, not a filled rectangle.
    int ink = inkIn(image, legend.title);
    EXPECT_GT(ink, 80);
    EXPECT_LT(ink, legend.title.width * legend.title.height / 2);
    // The title must end above the bar.
    EXPECT_LE(legend.title.top + legend.title.height, bar.top);
}

TEST(Legend, ScalesWithTheScreenshotAndRepeatsExactly) {
    ColourRamp ramp = *findBuiltInRamp("depth");
    // The bar is exactly four times larger at scale 4. Text only comes within 10 to 15 percent,
    // since glyphs are rasterized at each size.
    LegendImage one = buildLegendImage(ramp, 0.03, 2.52, "depth", 1);
    LegendImage four = buildLegendImage(ramp, 0.03, 2.52, "depth", 4);
    EXPECT_EQ(four.bar.height, 4 * one.bar.height);
    EXPECT_EQ(four.bar.width, 4 * one.bar.width);
    EXPECT_NEAR(four.image.width, 4.0 * one.image.width, 0.1 * 4 * one.image.width);
    EXPECT_NEAR(four.image.height, 4.0 * one.image.height, 0.1 * 4 * one.image.height);
    EXPECT_NEAR(four.title.width, 4.0 * one.title.width, 0.15 * 4 * one.title.width);
    EXPECT_EQ(four.tickTexts, one.tickTexts);

    // A second build at the same scale must match byte for byte, so the drawing is deterministic.
    LegendImage again = buildLegendImage(ramp, 0.03, 2.52, "depth", 4);
    EXPECT_EQ(again.image.pixels, four.image.pixels);
    EXPECT_EQ(again.image.width, four.image.width);
}

TEST(Legend, ReversedFlatAndFontlessLegends) {
    ColourRamp ramp = *findBuiltInRamp("diverging");
    // min > max: the top row stands for max still, and has max's colour.
    LegendImage reversed = buildLegendImage(ramp, 5, -5, "", 1);
    EXPECT_EQ(pixelRgb(reversed.image, reversed.bar.left, reversed.bar.top), rampColour(ramp, -5, 5, -5));
    EXPECT_EQ(reversed.tickTexts.front(), "-5");
    // An empty title takes no space.
    EXPECT_EQ(reversed.title.width, 0);

    // A zero-width range paints every row with the middle ramp entry, 128, and has a single label.
    LegendImage flat = buildLegendImage(ramp, 3, 3, "x", 1);
    EXPECT_EQ(flat.tickTexts, std::vector<std::string>{"3"});
    for (int r = 0; r < flat.bar.height; ++r)
        EXPECT_EQ(pixelRgb(flat.image, flat.bar.left, flat.bar.top + r), ramp.entries[128]);

    // A label far too long for a legend (10 kB covered the whole image)
    // wraps to the legend's width in three lines and is cut there; one word
    // too long is cut at that width; a short label stays one line.
    std::string words;
    // Grows the label to at least 10000 characters of distinct words.
    for (int k = 0; words.size() < 10000; ++k) words += "depth" + std::to_string(k) + " ";
    const LegendImage shortLabel = buildLegendImage(ramp, 0, 1, "Water depth [m]", 2);
    // A one-line title's height at scale 2 is the line height the long titles are measured in.
    const int lineHeight = shortLabel.title.height;
    // The widest a wrapped title may be at scale 2.
    const int widest = std::max(2 * 150, shortLabel.bar.width + 2 * 5 + 2 * 4 + 60);
    const LegendImage longWord = buildLegendImage(ramp, 0, 1, std::string(5000, 'W'), 2);
    const LegendImage longText = buildLegendImage(ramp, 0, 1, words, 2);
    EXPECT_GT(shortLabel.title.width, 150);
    for (const LegendImage* legend : {&longWord, &longText}) {
        EXPECT_GT(legend->title.width, 250);
        EXPECT_LE(legend->title.width, widest);
        // The title fills the image width apart from 2 · 8 pixels on each side.
        EXPECT_EQ(legend->image.width, 2 * 8 + legend->title.width + 2 * 8);
        // The last line is cut: its ink reaches the title's right edge.
        EXPECT_GT(inkIn(legend->image, {legend->title.left + legend->title.width - 40,
                                        legend->title.top + legend->title.height - lineHeight, 40, lineHeight}),
                  40);
    }
    EXPECT_EQ(longWord.title.height, lineHeight);
    EXPECT_EQ(longText.title.height, 3 * lineHeight);
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(inkIn(longText.image, {longText.title.left, longText.title.top + line * lineHeight,
                                         longText.title.width, lineHeight}),
                  200)
            << line;
    EXPECT_GE(longText.bar.top, longText.title.top + 3 * lineHeight);

    // One candidate does not exist and the other is not a font. The error lists both in order.
    LegendImage fontless = buildLegendImageWithFonts(ramp, 0, 1, "label", 2, {"/nonexistent/a.ttf", "/etc/hostname"});
    EXPECT_EQ(fontless.error,
              "no font for legend text: none of /nonexistent/a.ttf, /etc/hostname could be opened "
              "(Debian: apt-get install fonts-dejavu-core)");
    // Without a font the bar is still drawn at full height, 200 at scale 2, with the max colour at
    // the top. Nothing is drawn right of the tick marks.
    EXPECT_EQ(fontless.bar.height, 400);
    EXPECT_EQ(pixelRgb(fontless.image, fontless.bar.left, fontless.bar.top), ramp.entries[255]);
    EXPECT_EQ(inkIn(fontless.image, {fontless.bar.left + fontless.bar.width + 12, 0, fontless.image.width,
                                     fontless.image.height}),
              0);
}

// The natural size is the reference. A room too small for it first shortens the bar, then draws
// everything at a smaller scale. A room too small even for that gives an empty image and an error.
TEST(Legend, FitsItsRoomByAShorterBarThenASmallerScale) {
    const ColourRamp ramp = *findBuiltInRamp("depth");
    const LegendImage natural = buildLegendImage(ramp, 0, 4, "Water depth [m]", 1);
    struct Room {
        int width, height;
        const char* expected;  // "natural", "shorter bar", "smaller", "none"
    };
    const Room rooms[] = {
        {natural.image.width, natural.image.height, "natural"},
        {2000, 2000, "natural"},
        {620, 180, "shorter bar"},
        {620, 80, "shorter bar"},
        {100, 380, "smaller"},
        {620, 40, "smaller"},
        {10, 10, "none"},
        {0, 500, "none"},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(std::to_string(room.width) + " x " + std::to_string(room.height));
        const LegendImage fit = buildLegendImageToFit(ramp, 0, 4, "Water depth [m]", 1, room.width, room.height);
        const std::string kind = room.expected;
        if (kind == "none") {
            EXPECT_EQ(fit.image.width, 0);
            EXPECT_FALSE(fit.error.empty());
            continue;
        }
        // Whatever the fit, the image stays within the room.
        EXPECT_LE(fit.image.width, room.width);
        EXPECT_LE(fit.image.height, room.height);
        // Min and max stay labelled at the bar's ends, the title above it.
        ASSERT_GE(fit.tickTexts.size(), 2u);
        // The ends stay labelled with "4" and "0" at the bar's top and bottom rows, with the
        // ramp's last and first entries there.
        EXPECT_EQ(fit.tickTexts[0], "4");
        EXPECT_EQ(fit.tickTexts[1], "0");
        EXPECT_EQ(fit.tickRows[0], fit.bar.top);
        EXPECT_EQ(fit.tickRows[1], fit.bar.top + fit.bar.height - 1);
        EXPECT_GT(inkIn(fit.image, fit.title), 10);
        EXPECT_LE(fit.title.top + fit.title.height, fit.bar.top);
        EXPECT_EQ(pixelRgb(fit.image, fit.bar.left, fit.bar.top), ramp.entries[255]);
        EXPECT_EQ(pixelRgb(fit.image, fit.bar.left, fit.bar.top + fit.bar.height - 1), ramp.entries[0]);
        if (kind == "natural") {
            // When the room is large enough, the result is the natural legend pixel for pixel.
            EXPECT_EQ(fit.image.pixels, natural.image.pixels);
        } else if (kind == "shorter bar") {
            EXPECT_EQ(fit.image.width, natural.image.width);
            EXPECT_EQ(fit.title.height, natural.title.height);
            // The bar is shortened only by as much as needed, so the image fills the room's height
            // exactly.
            EXPECT_EQ(fit.image.height, room.height);  // as long a bar as the room holds
            EXPECT_LT(fit.tickTexts.size(), natural.tickTexts.size());
            // Tick labels do not overprint one another.
            std::vector<int> rows = fit.tickRows;
            std::sort(rows.begin(), rows.end());
            // Sorted rows at least 12 apart leave each label its own band. Labels are dropped
            // until this holds.
            for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k] - rows[k - 1], 12);
        } else {
            // No shorter bar fits, so the text itself shrinks.
            EXPECT_LT(fit.title.height, natural.title.height);
        }
    }
    // A line break in the title starts a new line; a tab is a space.
    const LegendImage broken = buildLegendImage(ramp, 0, 4, "Water depth\n[m]", 1);
    // "\n" gives exactly two natural lines. A tab renders the same pixels as a space.
    EXPECT_EQ(broken.title.height, 2 * natural.title.height);
    EXPECT_EQ(buildLegendImage(ramp, 0, 4, "Water\tdepth [m]", 1).image.pixels, natural.image.pixels);

    // Enlarged images fit their enlarged room alike.
    const LegendImage four = buildLegendImageToFit(ramp, 0, 4, "Water depth [m]", 4, 4 * 620, 4 * 180);
    EXPECT_LE(four.image.height, 4 * 180);
    // The scale-4 bar comes within 8 pixels of four times the scale-1 bar, allowing for rounding
    // after the fit.
    EXPECT_NEAR(four.bar.height, 4 * buildLegendImageToFit(ramp, 0, 4, "Water depth [m]", 1, 620, 180).bar.height, 8);
}

TEST(TextRaster, LinesUpStringsAndSurvivesBadText) {
    std::string error;
    std::optional<Font> font = openFirstFont(defaultFontCandidates(), error);
    ASSERT_TRUE(font) << error;
    // "1" and "1111" share height and baseline. Width grows about fourfold, within 2 pixels.
    TextMask short_ = rasterText(*font, "1", 12);
    TextMask long_ = rasterText(*font, "1111", 12);
    TextMask accented = rasterText(*font, "m\xC2\xB3/s \xC3\xBC", 12);
    // The length 8 keeps the embedded NUL. The bytes include invalid and truncated UTF-8, and must
    // still draw something without failing.
    TextMask broken = rasterText(*font, std::string("a\xFF\xC3\0b\xE2\x82", 8), 12);
    EXPECT_EQ(short_.height, long_.height);
    EXPECT_EQ(short_.baseline, long_.baseline);
    EXPECT_NEAR(long_.width, 4 * short_.width, 2);
    for (const TextMask* mask : {&short_, &long_, &accented, &broken}) {
        // The coverage mask holds one byte per pixel.
        ASSERT_EQ(mask->coverage.size(), static_cast<size_t>(mask->width) * mask->height);
        int covered = 0;
        for (uint8_t c : mask->coverage) covered += c > 0;
        EXPECT_GT(covered, 5);
    }
    // Empty text gives a one-pixel-wide, fully clear mask rather than a zero-sized one.
    TextMask empty = rasterText(*font, "", 12);
    EXPECT_EQ(empty.width, 1);
    for (uint8_t c : empty.coverage) EXPECT_EQ(c, 0);
    // Huge or absurd sizes are clamped.
    EXPECT_LE(rasterText(*font, "x", 1 << 30).height, 1300);
    EXPECT_GE(rasterText(*font, "x", -5).height, 1);

    // A tab or line break in one line is a space, not the font's box for a
    // missing glyph; other control characters are not drawn at all.
    const TextMask spaced = rasterText(*font, "a b", 12);
    // Tab, line breaks and the Unicode line and paragraph separators each render exactly like a
    // space.
    for (const char* text : {"a\tb", "a\nb", "a\rb", "a\vb", "a\xC2\x85" "b", "a\xE2\x80\xA8" "b"})
        EXPECT_EQ(rasterText(*font, text, 12).coverage, spaced.coverage) << text;
    // Other C0 and C1 control characters and DEL are skipped, rendering like "ab".
    for (const char* text : {"a\x01" "b", "a\x1B" "b", "a\x7F" "b", "a\xC2\x9B" "b"})
        EXPECT_EQ(rasterText(*font, text, 12).coverage, rasterText(*font, "ab", 12).coverage) << text;

    // Drawn text is clipped at the image edges.
    RgbaImage image = makeImage(4, 4, {255, 255, 255}, 0);
    drawTextMask(image, long_, -3, -5, {0, 0, 0});
    drawTextMask(image, long_, 2, 2, {0, 0, 0});
    // The pixel buffer keeps its 4 · 4 · 4 bytes after both draws.
    EXPECT_EQ(image.pixels.size(), 64u);
}

}  // namespace
