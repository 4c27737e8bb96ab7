/*
 * Checks the colour ramp code. rampColour places a value within a min..max range and picks one of
 * 256 entries for it. findBuiltInRamp and builtInRampNames give the named ramps, and
 * rampFromAnchors fills a 256-entry table from colours placed at positions in 0..1. indexRamp
 * makes the picked index readable from the colour, and luminance gives the brightness that the
 * built-in ramps must order.
 */
#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "geometry/colour_ramp.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Relative luminance of an sRGB colour: each 8-bit channel is scaled to 0..1, linearised with the
// sRGB transfer curve, then weighted. The weights sum to 1, so black gives 0 and white 1.
double luminance(Rgb c) {
    auto linear = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

void expectNear(Rgb actual, Rgb expected, int tolerance, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

// A ramp whose entry i is (i, 255 - i, 7): the index is visible in the colour.
ColourRamp indexRamp() {
    ColourRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
    // Its blue of 3 differs from the 7 of every entry, so a no-data result can never pass for an
    // entry.
    ramp.noDataColour = {1, 2, 3};
    return ramp;
}

TEST(RampColour, PicksEntryByValueWithinRangeAndClampsOutside) {
    struct Case {
        const char* label;
        double value, min, max;
        int index;  // -1: the no-data colour
    } cases[] = {
        {"at min", 10, 10, 20, 0},
        {"at max", 20, 10, 20, 255},
        {"middle rounds up", 15, 10, 20, 128},
        {"quarter", 12.5, 10, 20, 64},
        {"below min", -1e30, 10, 20, 0},
        {"above max", 1e30, 10, 20, 255},
        {"minus infinity", -inf, 10, 20, 0},
        {"plus infinity", inf, 10, 20, 255},
        {"reversed range low end", 20, 20, 10, 0},
        {"reversed range high end", 10, 20, 10, 255},
        {"empty range", 3, 5, 5, 128},
        {"empty range, value equal", 5, 5, 5, 128},
        {"infinite range", 3, -inf, inf, 128},
        {"NaN bound", 3, nan, 4, 128},
        {"NaN value", nan, 10, 20, -1},
        {"NaN value over empty range", nan, 5, 5, -1},
    };
    ColourRamp ramp = indexRamp();
    for (const Case& c : cases) {
        Rgb expected = c.index < 0 ? ramp.noDataColour : ramp.entries[c.index];
        EXPECT_EQ(rampColour(ramp, c.value, c.min, c.max), expected) << c.label;
    }
}

// Lookup is exact: a different case, an empty name or a trailing space finds nothing.
TEST(BuiltInRamps, KnownNamesOnlyAndEndsAreTheirAnchors) {
    for (const std::string& name : builtInRampNames()) {
        std::optional<ColourRamp> ramp = findBuiltInRamp(name);
        ASSERT_TRUE(ramp) << name;
        EXPECT_EQ(ramp->name, name);
        EXPECT_TRUE(ramp->noDataTransparent) << name;
    }
    EXPECT_EQ(builtInRampNames(), (std::vector<std::string>{"viridis", "depth", "diverging", "elevation"}));
    EXPECT_FALSE(findBuiltInRamp("Viridis"));
    EXPECT_FALSE(findBuiltInRamp(""));
    EXPECT_FALSE(findBuiltInRamp("viridis "));

    // The ends must equal the anchors exactly, while fractions near 0.25, 0.5 and 0.75 may stray 4
    // to 6 levels from the published colours.
    ColourRamp viridis = *findBuiltInRamp("viridis");
    EXPECT_EQ(viridis.entries[0], (Rgb{68, 1, 84}));
    EXPECT_EQ(viridis.entries[255], (Rgb{253, 231, 37}));
    // Published values between the anchors: the interpolation stays on the map.
    expectNear(viridis.entries[64], Rgb{59, 82, 139}, 4, "viridis 0.25");
    expectNear(viridis.entries[128], Rgb{33, 145, 140}, 4, "viridis 0.5");
    expectNear(viridis.entries[191], Rgb{94, 201, 98}, 6, "viridis 0.75");
}

TEST(BuiltInRamps, LightnessRunsOneWayOrMirrorsAroundTheMiddle) {
    std::map<std::string, ColourRamp> ramps;
    for (const std::string& name : builtInRampNames()) ramps[name] = *findBuiltInRamp(name);
    auto lum = [&](const char* name, int i) { return luminance(ramps[name].entries[i]); };
    // Sequential maps: brightness alone orders the values (a rounding step of
    // one 8-bit level may tie two neighbours, never reverse them visibly).
    for (int i = 1; i < 256; ++i) {
        EXPECT_GT(lum("viridis", i), lum("viridis", i - 1) - 1e-3) << i;
        EXPECT_LT(lum("depth", i), lum("depth", i - 1) + 1e-3) << i;
    }
    // A span above 0.7 of the 0..1 scale rules out a ramp that is ordered but nearly flat.
    EXPECT_GT(lum("viridis", 255) - lum("viridis", 0), 0.7);
    EXPECT_GT(lum("depth", 0) - lum("depth", 255), 0.7);
    // Diverging: brightest in the middle, both ends about equally dark and of
    // different hue.
    const ColourRamp& diverging = ramps["diverging"];
    for (int i = 1; i < 256; ++i) {
        // Entries up to 128 may not darken and later ones may not brighten, so the peak sits at
        // the middle entry.
        if (i <= 128) EXPECT_GT(lum("diverging", i), lum("diverging", i - 1) - 1e-3) << i;
        else EXPECT_LT(lum("diverging", i), lum("diverging", i - 1) + 1e-3) << i;
    }
    EXPECT_NEAR(lum("diverging", 0), lum("diverging", 255), 0.05);
    // The low end leans blue and the high end red, which is what gives the two equally dark ends
    // different hues.
    EXPECT_GT(diverging.entries[0].b, diverging.entries[0].r);
    EXPECT_GT(diverging.entries[255].r, diverging.entries[255].b);
    EXPECT_GT(lum("diverging", 128), 0.6);
}

// With anchors at 0.25 and 0.75, entries 0..63 hold the first colour and 192..255 the second. Grey
// anchors make each step between them checkable as equal channels that never fall.
TEST(RampFromAnchors, InterpolatesBetweenAndHoldsEndsOutside) {
    // Grey to grey stays grey; anchors inside the unit interval hold the ends.
    std::array<Rgb, 256> greys = rampFromAnchors({{0.25, {50, 50, 50}}, {0.75, {200, 200, 200}}});
    EXPECT_EQ(greys[0], (Rgb{50, 50, 50}));
    EXPECT_EQ(greys[63], (Rgb{50, 50, 50}));
    EXPECT_EQ(greys[192], (Rgb{200, 200, 200}));
    EXPECT_EQ(greys[255], (Rgb{200, 200, 200}));
    for (int i = 64; i < 192; ++i) {
        EXPECT_EQ(greys[i].r, greys[i].g) << i;
        EXPECT_EQ(greys[i].g, greys[i].b) << i;
        EXPECT_GE(greys[i].r, greys[i - 1].r) << i;
    }
    // Lightness is what is interpolated: the middle grey is perceptually
    // halfway (CIELAB L* 50, about sRGB 119), not the sRGB mean of 0 and 255.
    std::array<Rgb, 256> blackWhite = rampFromAnchors({{0, {0, 0, 0}}, {1, {255, 255, 255}}});
    EXPECT_NEAR(blackWhite[128].r, 119, 2);
    // A single anchor has nothing to interpolate with, so it fills the whole table.
    std::array<Rgb, 256> single = rampFromAnchors({{0.5, {9, 8, 7}}});
    EXPECT_EQ(single[0], (Rgb{9, 8, 7}));
    EXPECT_EQ(single[255], (Rgb{9, 8, 7}));
}

}  // namespace
