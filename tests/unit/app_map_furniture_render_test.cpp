// Map furniture as drawn, in a headless GL context: scenes written as real
// rasters and scene files, prepared as the viewer prepares them, captured as
// images are captured, and the window's frame drawn into a framebuffer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/scene_preparation.h"
#include "geometry/colour_ramp.h"
#include "geometry/scale_bar.h"
#include "output/image_capture.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "render/map_furniture_draw.h"
#include "render/offscreen_target.h"
#include "scene/scene_parser.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

struct Pixel {
    int r, g, b;
};

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    bool empty() const { return right < left; }
};

class FurnitureRender : public testing::Test {
protected:
    void prepare(const std::string& sceneText, int size) {
        const std::string path = dir.file("scene.txt");
        writeTextFile(path, sceneText);
        ctx = ViewerContext{};
        const PreparedGLScene scene = prepareGLScene(ctx, path, size, size);
        ASSERT_TRUE(scene.prepared) << scene.console;
    }

    void lookFrom(double x, double y, double z, double heading, double pitch) {
        aimCamera(ctx, x, y, z, heading, pitch);
    }

    CapturedImage capture(int factor = 1) { return captureOrFail(ctx, factor, CaptureMethod::onePass); }

    // The window's frame as displayInWindow draws it, read back.
    CapturedImage windowFrame() {
        const int w = ctx.view.windowWidth, h = ctx.view.windowHeight;
        OffscreenFramebuffer target;
        std::string error;
        EXPECT_TRUE(createOffscreenFramebuffer(target, w, h, DepthFormat::Depth24, error)) << error;
        bindOffscreenFramebuffer(target);
        drawFrame(ctx, nullptr);
        drawWindowFurniture(ctx);
        CapturedImage image;
        image.width = w;
        image.height = h;
        image.rgb.resize(static_cast<size_t>(w) * h * 3);
        EXPECT_TRUE(readOffscreenRgbTopDown(target, image.rgb.data()));
        destroyOffscreenFramebuffer(target);
        return image;
    }

    static Pixel at(const CapturedImage& image, int x, int y) {
        const uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
        return {p[0], p[1], p[2]};
    }

    static bool same(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    // The smallest box holding every pixel where the two images differ.
    static Box differences(const CapturedImage& a, const CapturedImage& b) {
        Box box{a.width, a.height, -1, -1};
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (!same(at(a, x, y), at(b, x, y))) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    static bool near(Pixel p, Rgb c, int tolerance) {
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    }

    static bool colourIn(const CapturedImage& image, Rgb colour, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (near(at(image, x, y), colour, 2)) return true;
        return false;
    }

    // The longest run of ink along a row inside the box.
    static int longestInkRun(const CapturedImage& image, const Box& box) {
        int longest = 0;
        for (int y = box.top; y <= box.bottom; ++y) {
            int run = 0;
            for (int x = box.left; x <= box.right; ++x) {
                const Pixel p = at(image, x, y);
                run = p.r < 50 && p.g < 50 && p.b < 50 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }

    // Stripes 10 m wide across x (values 0 and 0.01, so the ground stays
    // level), coloured apart by a ramp, on a white background.
    void prepareStripes(const std::string& furniture, int size) {
        const int n = 400;
        std::vector<double> values(n * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) values[j * n + i] = (i / 10) % 2 ? 0.01 : 0;
        writeGrid(dir.file("stripes.tif"), n, n, values);
        prepare("grid " + dir.file("stripes.tif") + " 255 255 255\nramp viridis 0 0.01\nmode 5\n" + furniture, size);
        ctx.view.blackBackground = false;
        ctx.view.legend.visible = false;
    }

    // Pixels per stripe along the image's middle row, from the stripe edges
    // nearest its middle.
    static double stripePixels(const CapturedImage& image) {
        const int y = image.height / 2;
        // The ramp's two ends: green near 0 and near 231; a pixel counts to
        // the nearer, so a soft edge is still one edge.
        std::vector<int> edges;
        for (int x = 1; x < image.width; ++x)
            if ((at(image, x - 1, y).g > 116) != (at(image, x, y).g > 116)) edges.push_back(x);
        if (edges.size() < 4) return 0;
        // The edges around the middle, several stripes apart.
        const auto middle = std::lower_bound(edges.begin(), edges.end(), image.width / 2);
        const auto first = middle - std::min<std::ptrdiff_t>(2, middle - edges.begin());
        const auto last = std::min(middle + 2, edges.end() - 1);
        return static_cast<double>(*last - *first) / static_cast<double>(last - first);
    }

    TempDir dir;
    ViewerContext ctx;
};

// The scale bar and the north arrow change nothing but their corner: the
// legend keeps its place, every other pixel stays as it was.
TEST_F(FurnitureRender, ScaleBarAndNorthArrowChangeOnlyTheirCorner) {
    writeGrid(dir.file("g.tif"), 60, 60, std::vector<double>(3600, 1.0));
    const std::string scene = "grid " + dir.file("g.tif") + " 200 100 50\nramp depth 0 2\nmode 5\n";
    prepare(scene, 300);
    lookFrom(29.5, 29.5, 60, 0, -89.9);
    const CapturedImage without = capture();
    prepare(scene + "scalebar\nnorth\n", 300);
    lookFrom(29.5, 29.5, 60, 0, -89.9);
    const CapturedImage with = capture();
    const Box changed = differences(without, with);
    ASSERT_FALSE(changed.empty());
    // Bottom-left: 10 pixels in from the edges, no wider than a bar of 150
    // pixels on its panel, no higher than the arrow over the bar.
    EXPECT_GE(changed.left, 10);
    EXPECT_LE(changed.right, 10 + 170);
    EXPECT_GE(changed.top, 300 - 10 - scaleBarImageHeight(1) - 10 - 52);
    EXPECT_EQ(changed.bottom, 300 - 10 - 1);
    // Both pieces: the arrow's panel stands over the bar's.
    const Box arrow{changed.left, changed.top, changed.left + 51, changed.top + 51};
    EXPECT_GT(longestInkRun(with, arrow), 0);
    EXPECT_GT(longestInkRun(with, Box{changed.left, changed.bottom - 20, changed.right, changed.bottom}), 20);
}

// The bar is as long as the ground it names, at the middle of the view,
// seen from above or obliquely, and enlarged with the image.
TEST_F(FurnitureRender, ScaleBarSpansTheGroundItNames) {
    struct Case {
        double height, pitch;
        int factor;
    };
    const Case cases[] = {{100, -89.9, 1}, {150, -45, 1}, {120, -60, 2}};
    prepareStripes("scalebar\n", 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const double back = c.height / std::tan(-c.pitch * M_PI / 180);
        lookFrom(200, 200 - back, c.height, 0, c.pitch);
        const CapturedImage image = capture(c.factor);
        const double stripe = stripePixels(image);
        ASSERT_GT(stripe, 4);
        const double pixelsPerMetre = stripe / 10;
        const ScaleBarLength expected = roundScaleBarLength(pixelsPerMetre, kScaleBarMaxPixels * c.factor);
        ASSERT_GT(expected.pixels, 0);
        const int side = image.width;
        const Box corner{0, side - side / 4, side / 2, side - 1};
        EXPECT_NEAR(longestInkRun(image, corner), expected.metres * pixelsPerMetre, 2.5 * c.factor);
    }
}

// Too oblique or over nothing: no bar, the image as without one, and one
// line until the bar has shown again.
TEST_F(FurnitureRender, ViewsWithoutOneScaleHideTheBarWithOneNote) {
    prepareStripes("scalebar\n", 300);
    struct Step {
        double z, pitch;
        bool shown;
        const char* note;  // the line this capture prints, or ""
    };
    const Step steps[] = {
        {20, -8, false, "scale bar hidden: the view is too oblique for one scale"},
        {20, -8, false, ""},
        {100, -89.9, true, ""},
        {20, 30, false, "scale bar hidden: the centre of the view shows no ground"},
        {20, -8, false, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pitch);
        lookFrom(200, 150, step.z, 0, step.pitch);
        MessageCapture messages;
        const CapturedImage with = capture();
        const std::string printed = messages.text();
        if (*step.note) {
            EXPECT_EQ(printed.rfind(step.note, 0), 0u) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        ctx.view.furniture.scaleBar = false;
        const CapturedImage without = capture();
        ctx.view.furniture.scaleBar = true;
        EXPECT_EQ(differences(with, without).empty(), !step.shown);
    }
}

// Looking east, the arrow is the one looking north turned a quarter to the left.
TEST_F(FurnitureRender, NorthArrowTurnsWithTheHeading) {
    prepareStripes("north\n", 300);
    auto arrowAt = [&](double heading, Box& box) {
        lookFrom(200, 200, 100, heading, -89.9);
        const CapturedImage with = capture();
        ctx.view.furniture.northArrow = false;
        const CapturedImage without = capture();
        ctx.view.furniture.northArrow = true;
        box = differences(with, without);
        return with;
    };
    Box up, left;
    const CapturedImage north = arrowAt(0, up), east = arrowAt(90, left);
    ASSERT_FALSE(up.empty());
    ASSERT_EQ(up.left, left.left);
    ASSERT_EQ(up.top, left.top);
    ASSERT_EQ(up.right - up.left, up.bottom - up.top);
    const int n = up.right - up.left + 1;
    int differing = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Pixel a = at(east, up.left + x, up.top + y), b = at(north, up.left + (n - 1 - y), up.top + x);
            differing += !near(a, Rgb{static_cast<uint8_t>(b.r), static_cast<uint8_t>(b.g), static_cast<uint8_t>(b.b)}, 2);
        }
    EXPECT_EQ(differing, 0);
    // And the two are not one picture.
    int inkMoved = 0;
    for (int y = up.top; y <= up.bottom; ++y)
        for (int x = up.left; x <= up.right; ++x) inkMoved += !same(at(north, x, y), at(east, x, y));
    EXPECT_GT(inkMoved, 50);
}

// Terrain by elevation and water by depth: with "legend <corner>" both
// legends stand in that corner, each with the top colour of its own ramp;
// without the line one legend, the water's, top-right as before. A legend
// line naming today's corner changes nothing for a scene with one legend.
TEST_F(FurnitureRender, SecondLegendInEveryCorner) {
    std::vector<double> terrain(60 * 60), water(60 * 60, 0.5);
    for (int k = 0; k < 3600; ++k) terrain[k] = (k % 60) / 60.0;
    writeGrid(dir.file("dem.tif"), 60, 60, terrain);
    writeGrid(dir.file("depth.tif"), 60, 60, water);
    // Drawn, both layers keep to the bottom of their ramps.
    const std::string scene = "grid " + dir.file("dem.tif") + " 200 100 50\nramp viridis 0 100\nlabel Elevation\nmode 5\n" +
                              "grid " + dir.file("depth.tif") + " 0 0 255 add\nramp depth 0 20\nlabel Depth\nmode 5\n";
    const Rgb terrainTop = findBuiltInRamp("viridis")->entries[255], waterTop = findBuiltInRamp("depth")->entries[255];
    const int size = 600, half = size / 2;
    struct Case {
        const char* line;
        int x0, y0;  // the quadrant the legends stand in
        bool terrainLegend;
    };
    const Case cases[] = {{"", half, 0, false},
                          {"legend\n", half, 0, true},
                          {"legend top-left\n", 0, 0, true},
                          {"legend bottom-left\n", 0, half, true},
                          {"legend bottom-right\n", half, half, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        prepare(scene + c.line, size);
        lookFrom(29.5, 29.5, 80, 0, -89.9);
        const CapturedImage image = capture();
        // Each legend in the corner's half of the image, the first (the
        // terrain's, whose ramp line comes first) in the corner itself.
        for (int x0 : {0, half}) {
            const bool side = x0 == c.x0;
            EXPECT_EQ(colourIn(image, waterTop, x0, 0, x0 + half, size), side) << x0;
            EXPECT_EQ(colourIn(image, terrainTop, x0, 0, x0 + half, size), side && c.terrainLegend) << x0;
        }
        const bool cornerHolds = colourIn(image, c.terrainLegend ? terrainTop : waterTop, c.x0, c.y0, c.x0 + half,
                                          c.y0 + half);
        EXPECT_TRUE(cornerHolds);
        // The window draws them where the image has them.
        const CapturedImage window = windowFrame();
        for (int y = 0; y < size; y += 3)
            for (int x = c.x0; x < c.x0 + half; x += 3)
                if (near(at(image, x, y), waterTop, 0) || near(at(image, x, y), terrainTop, 0)) {
                    ASSERT_TRUE(same(at(window, x, y), at(image, x, y))) << x << "," << y;
                }
    }
    // One ramp-coloured layer: "legend top-right" is today's picture.
    const std::string one = "grid " + dir.file("dem.tif") + " 200 100 50\nramp viridis 0 100\nlabel Elevation\nmode 5\n";
    prepare(one, 300);
    lookFrom(29.5, 29.5, 80, 0, -89.9);
    const CapturedImage today = capture();
    prepare(one + "legend top-right\n", 300);
    lookFrom(29.5, 29.5, 80, 0, -89.9);
    EXPECT_TRUE(differences(today, capture()).empty());
}

// The window shows the scale bar and the arrow where an image of scale 1
// has them, pixel for pixel.
TEST_F(FurnitureRender, WindowFurnitureMatchesTheImage) {
    prepareStripes("scalebar\nnorth\nlegend bottom-left\n", 300);
    lookFrom(200, 150, 120, 30, -60);
    const CapturedImage image = capture(), window = windowFrame();
    ctx.view.furniture.scaleBar = ctx.view.furniture.northArrow = false;
    const CapturedImage bare = capture();
    const Box furniture = differences(image, bare);
    ASSERT_FALSE(furniture.empty());
    EXPECT_GE(furniture.left, 150) << "bottom-right, as the legends are bottom-left";
    for (int y = furniture.top; y <= furniture.bottom; ++y)
        for (int x = furniture.left; x <= furniture.right; ++x)
            if (!same(at(image, x, y), at(bare, x, y))) {
                ASSERT_TRUE(same(at(window, x, y), at(image, x, y))) << x << "," << y;
            }
}

// A window too small for the legend shows it as an image of that size does:
// whole, shortened to fit, in both placements.
TEST_F(FurnitureRender, WindowLegendTooLargeForTheWindowMatchesTheImage) {
    for (const char* furniture : {"", "legend top-right\n"}) {
        SCOPED_TRACE(furniture);
        prepareStripes(furniture, 200);
        lookFrom(200, 150, 120, 30, -60);
        const CapturedImage bare = capture();
        ctx.view.legend.visible = true;
        const CapturedImage image = capture(), window = windowFrame();
        const Box legend = differences(image, bare);
        ASSERT_FALSE(legend.empty());
        EXPECT_EQ(legend.top, 10);
        EXPECT_LE(legend.bottom, 200 - 1 - 10);
        for (int y = legend.top; y <= legend.bottom; ++y)
            for (int x = legend.left; x <= legend.right; ++x)
                ASSERT_TRUE(same(at(window, x, y), at(image, x, y))) << x << "," << y;
    }
}

}  // namespace
