// Colour by value as drawn, in a headless GL context: scenes written as real
// rasters and scene files, prepared as the viewer prepares them, captured as
// images are captured.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/batch_shots.h"
#include "app/scene_preparation.h"
#include "geometry/colour_ramp.h"
#include "geometry/legend_composite.h"
#include "output/image_capture.h"
#include "render/frame.h"
#include "render/gl_setup.h"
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

class ColourRender : public testing::Test {
protected:
    // Parses and prepares the scene text, as start-up does, in a size x size window.
    void prepare(const std::string& sceneText, int size) {
        const std::string path = dir.file("scene.txt");
        writeTextFile(path, sceneText);
        const PreparedGLScene scene = prepareGLScene(ctx, path, size, size);
        printed = scene.console;
        ASSERT_TRUE(scene.prepared) << printed;
    }

    void lookFrom(double x, double y, double z, double heading, double pitch) {
        aimCamera(ctx, x, y, z, heading, pitch);
    }

    CapturedImage capture() {
        CapturedImage image;
        std::string error;
        EXPECT_TRUE(captureImage(ctx, 1, CaptureMethod::onePass, image, error)) << error;
        return image;
    }

    static Pixel at(const CapturedImage& image, int x, int y) {
        const uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
        return {p[0], p[1], p[2]};
    }

    static int distance(Pixel p, Rgb c) {
        return std::max({std::abs(p.r - c.r), std::abs(p.g - c.g), std::abs(p.b - c.b)});
    }

    TempDir dir;
    ViewerContext ctx;
    std::string printed;
};

// Four level blocks of values 0, 1, 2, 3 seen from straight above: every
// sampled pixel of a block is within 8/255 of the ramp's colour for its value,
// drawn as lit triangles (under the light that follows the camera and under a
// light fixed in the world) and as unlit points.
TEST_F(ColourRender, LevelBlocksShowTheirRampColourLitAndUnlit) {
    std::vector<double> values(40 * 40);
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) values[j * 40 + i] = (i >= 20 ? 1 : 0) + (j >= 20 ? 2 : 0);
    writeGrid(dir.file("blocks.tif"), 40, 40, values);
    const ColourRamp viridis = *findBuiltInRamp("viridis");
    struct Variant {
        std::string lines;
        bool points;
    };
    const std::vector<Variant> variants = {{"mode 5\n", false}, {"mode 5\nlight 315 45\n", false}, {"mode 1\n", true}};
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.lines);
        ctx = ViewerContext{};
        prepare("grid " + dir.file("blocks.tif") + " 255 255 255\nramp viridis 0 3\nlabel Value\n" + variant.lines,
                400);
        lookFrom(19.5, 19.5, 63, 0, -89.9);
        const CapturedImage image = capture();
        // Block centres are 10 cells from the view's centre: about 58 pixels.
        for (int block = 0; block < 4; ++block) {
            const int cx = 200 + (block % 2 ? 58 : -58), cy = 200 + (block / 2 ? -58 : 58);
            const Rgb expected = rampColour(viridis, block, 0, 3);
            int drawn = 0;
            for (int y = cy - 12; y <= cy + 12; ++y)
                for (int x = cx - 12; x <= cx + 12; ++x) {
                    const Pixel p = at(image, x, y);
                    if (variant.points && p.r + p.g + p.b == 0) continue;  // between the points
                    ++drawn;
                    ASSERT_LE(distance(p, expected), 8) << "block " << block << " at " << x << "," << y << ": "
                                                        << p.r << " " << p.g << " " << p.b;
                }
            EXPECT_GT(drawn, variant.points ? 8 : 600) << "block " << block;
        }
        // The legend is in the image's top-right corner: its bar shows the ramp's top colour.
        bool topColour = false;
        for (int y = 0; y < 120 && !topColour; ++y)
            for (int x = 300; x < 400 && !topColour; ++x) topColour = distance(at(image, x, y), viridis.entries[255]) <= 2;
        EXPECT_TRUE(topColour);
    }
}

// One range over a whole series: a cell of equal value keeps its colour while
// the series' maximum grows from 0.1 to 3, and the legend's pixels are the
// same in every frame.
TEST_F(ColourRender, SeriesRangeKeepsColoursAndLegendAcrossFrames) {
    writeGrid(dir.file("base.tif"), 30, 30, std::vector<double>(900, 0.0));
    const std::string series = dir.file("series");
    ASSERT_EQ(std::system(("mkdir -p " + series).c_str()), 0);
    const double maxima[] = {0.1, 1, 3};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> depth(900, 0.1);
        for (int j = 0; j < 30; ++j)
            for (int i = 15; i < 30; ++i) depth[j * 30 + i] = maxima[k];
        writeGrid(series + "/depth_" + std::to_string(k + 1) + ".tif", 30, 30, depth);
    }
    prepare("grid " + dir.file("base.tif") + " 120 120 120\nmode 5\ngrid " + series +
                "/depth_1.tif 0 0 255 add\nmode 5\ntif_dir " + series +
                " 0 0 255 add\nramp viridis series\nlabel Depth [m]\nmode 5\n",
            300);
    ASSERT_TRUE(ctx.layers.tifDirs[0].style.rampReady) << printed;
    EXPECT_FLOAT_EQ(ctx.layers.tifDirs[0].style.min, 0.1f);
    EXPECT_FLOAT_EQ(ctx.layers.tifDirs[0].style.max, 3);
    lookFrom(14.5, 14.5, 50, 0, -89.9);
    const ColourRamp viridis = *findBuiltInRamp("viridis");
    const Rgb shallow = rampColour(viridis, 0.1f, 0.1f, 3);
    std::vector<CapturedImage> frames;
    for (int k = 0; k < 3; ++k) {
        {
            MessageCapture quiet;
            loadBatchGrid(ctx, ctx.layers.tifDirs[0], "depth_" + std::to_string(k + 1) + ".tif");
        }
        frames.push_back(capture());
        // The west half (value 0.1 in every frame) keeps its colour.
        for (int y = 120; y < 180; y += 7)
            for (int x = 90; x < 140; x += 7)
                EXPECT_LE(distance(at(frames[k], x, y), shallow), 8) << "frame " << k << " at " << x << "," << y;
    }
    const LegendImage legend = buildLegendImage(viridis, ctx.view.legend.min, ctx.view.legend.max, "Depth [m]", 1);
    const PixelBox box = legendPlacement(300, 300, legend.image.width, legend.image.height, 1);
    ASSERT_GT(box.width, 0);
    for (int k = 1; k < 3; ++k)
        for (int y = box.top; y < box.top + box.height; ++y)
            for (int x = box.left; x < box.left + box.width; ++x) {
                const Pixel a = at(frames[0], x, y), b = at(frames[k], x, y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "frame " << k << " at " << x << "," << y;
            }
    // The deep half does change: the frames are not all one picture.
    EXPECT_GT(distance(at(frames[2], 210, 150), shallow), 40);
}

// A light fixed in the world: a round hill seen from the south-west and from
// the north-east at the same pitch looks about as bright (the light, from the
// north-west, falls alike on both sides).
TEST_F(ColourRender, WorldLightDoesNotFollowTheCamera) {
    std::vector<double> hill(61 * 61);
    for (int j = 0; j < 61; ++j)
        for (int i = 0; i < 61; ++i)
            hill[j * 61 + i] = 15 * std::exp(-((i - 30) * (i - 30) + (j - 30) * (j - 30)) / 150.0);
    writeGrid(dir.file("hill.tif"), 61, 61, hill);
    auto meanBrightness = [&](const CapturedImage& image) {
        double sum = 0;
        size_t count = 0;
        for (size_t k = 0; k + 2 < image.rgb.size(); k += 3) {
            const int v = image.rgb[k] + image.rgb[k + 1] + image.rgb[k + 2];
            if (v == 0) continue;  // background
            sum += v;
            ++count;
        }
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    struct Result {
        double southWest, northEast;
    };
    auto bothSides = [&](const std::string& light) {
        ctx = ViewerContext{};
        prepare("grid " + dir.file("hill.tif") + " 200 180 150\nmode 5\n" + light, 200);
        lookFrom(-20, -20, 45, 45, -30);
        const double sw = meanBrightness(capture());
        lookFrom(80, 80, 45, 225, -30);
        const double ne = meanBrightness(capture());
        return Result{sw, ne};
    };
    const Result fixed = bothSides("light 315 45\n");
    ASSERT_GT(fixed.southWest, 0);
    EXPECT_LT(std::abs(fixed.southWest - fixed.northEast) / std::max(fixed.southWest, fixed.northEast), 0.10)
        << fixed.southWest << " " << fixed.northEast;
    const Result following = bothSides("");
    // The check has teeth: the light that follows the camera fails it.
    EXPECT_GT(std::abs(following.southWest - following.northEast) /
                  std::max(following.southWest, following.northEast),
              0.10)
        << following.southWest << " " << following.northEast;
}

// "exaggerate 2" draws what a raster of doubled heights (above the lowest
// point) draws, up to rounding, and clearly not the raster as it is.
TEST_F(ColourRender, ExaggerationStretchesHeightsAboveTheLowestPoint) {
    std::vector<double> hill(41 * 41), doubled(41 * 41);
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 41; ++i)
            hill[j * 41 + i] = 5 + 8 * std::exp(-((i - 20) * (i - 20) + (j - 14) * (j - 14)) / 60.0);
    const double lowest = *std::min_element(hill.begin(), hill.end());
    for (size_t k = 0; k < hill.size(); ++k) doubled[k] = lowest + 2 * (hill[k] - lowest);
    writeGrid(dir.file("hill.tif"), 41, 41, hill);
    writeGrid(dir.file("doubled.tif"), 41, 41, doubled);
    auto view = [&](const std::string& scene) {
        ctx = ViewerContext{};
        prepare(scene, 200);
        lookFrom(20, -25, 30, 0, -25);
        return capture();
    };
    const CapturedImage stretched = view("grid " + dir.file("hill.tif") + " 200 180 150\nmode 5\nexaggerate 2\n");
    EXPECT_NEAR(ctx.view.lowestZ, lowest, 1e-4);
    const CapturedImage reference = view("grid " + dir.file("doubled.tif") + " 200 180 150\nmode 5\n");
    const CapturedImage plain = view("grid " + dir.file("hill.tif") + " 200 180 150\nmode 5\n");
    auto differing = [](const CapturedImage& a, const CapturedImage& b) {
        size_t count = 0;
        for (size_t k = 0; k + 2 < a.rgb.size(); k += 3)
            count += std::abs(a.rgb[k] - b.rgb[k]) + std::abs(a.rgb[k + 1] - b.rgb[k + 1]) +
                         std::abs(a.rgb[k + 2] - b.rgb[k + 2]) > 24;
        return count;
    };
    EXPECT_LT(differing(stretched, reference), 200u * 200u / 50);
    EXPECT_GT(differing(stretched, plain), 200u * 200u / 20);
}

// The ramp entry nearest to a pixel's colour, and how far from it the pixel is.
struct NearestEntry {
    int index, distance;
};
NearestEntry nearestEntry(const ColourRamp& ramp, Pixel p) {
    NearestEntry best{0, 1 << 30};
    for (int k = 0; k < 256; ++k) {
        const Rgb c = ramp.entries[k];
        const int d = std::max({std::abs(p.r - c.r), std::abs(p.g - c.g), std::abs(p.b - c.b)});
        if (d < best.distance) best = {k, d};
    }
    return best;
}

// Four cells of 20 m across a ramp's whole range (0, 0.25, .. 1 at the
// nodes, level along y), seen from straight above: along a row of pixels the
// colours are ramp colours and their entries rise in a straight line with the
// pixel, under flat and under smooth shading. Colours taken from one corner
// per triangle (flat) were a staircase, colours blended between corners
// (smooth) were off the ramp.
TEST_F(ColourRender, RampColoursFollowTheValueInsideAFace) {
    std::vector<double> values(5 * 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) values[j * 5 + i] = 0.25 * i;
    writeGrid(dir.file("slope.tif"), 5, 3, values, 20);
    const ColourRamp viridis = *findBuiltInRamp("viridis");
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        ctx = ViewerContext{};
        prepare("grid " + dir.file("slope.tif") + " 255 255 255\nramp viridis 0 1\nmode 5\n", 400);
        ctx.view.smoothShading = smooth;
        ctx.view.legend.visible = false;
        lookFrom(40, 20, 92, 0, -89.9);
        const CapturedImage image = capture();
        // The middle row, within the face (80 m over about 300 pixels).
        std::vector<double> xs, entries;
        for (int x = 0; x < 400; ++x) {
            const Pixel p = at(image, x, 200);
            if (p.r + p.g + p.b == 0) continue;  // background
            const NearestEntry e = nearestEntry(viridis, p);
            ASSERT_LE(e.distance, 6) << "x " << x << ": " << p.r << " " << p.g << " " << p.b;
            xs.push_back(x);
            entries.push_back(e.index);
        }
        ASSERT_GT(xs.size(), 250u);
        EXPECT_LE(*std::min_element(entries.begin(), entries.end()), 10);
        EXPECT_GE(*std::max_element(entries.begin(), entries.end()), 245);
        // Least-squares line through the inner pixels (the ends are clamped).
        double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
        for (size_t k = 0; k < xs.size(); ++k) {
            if (entries[k] < 8 || entries[k] > 247) continue;
            sx += xs[k], sy += entries[k], sxx += xs[k] * xs[k], sxy += xs[k] * entries[k], ++n;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), offset = (sy - slope * sx) / n;
        for (size_t k = 0; k < xs.size(); ++k) {
            if (entries[k] < 8 || entries[k] > 247) continue;
            ASSERT_NEAR(entries[k], slope * xs[k] + offset, 4) << "x " << xs[k];
        }
    }
}

// The lone triangle at the tip of a wet area's edge: of its three nodes only
// one has two valid neighbours at a right angle, so two have no normal. It
// shows its legend colour, flat and smooth (it was drawn at 0.4 of it: grey
// on the light end of a ramp).
TEST_F(ColourRender, TriangleWithoutNormalsShowsItsLegendColour) {
    const double noData = -9999;
    std::vector<double> values(4 * 4, noData);
    values[1 * 4 + 1] = values[1 * 4 + 2] = values[2 * 4 + 2] = 1;
    writeGrid(dir.file("tip.tif"), 4, 4, values, 10);
    const Rgb expected = rampColour(*findBuiltInRamp("viridis"), 1, 0, 2);
    for (bool smooth : {false, true}) {
        ctx = ViewerContext{};
        prepare("grid " + dir.file("tip.tif") + " 255 255 255\nramp viridis 0 2\nmode 5\n", 200);
        ctx.view.smoothShading = smooth;
        ctx.view.legend.visible = false;
        lookFrom(15, 15, 40, 0, -89.9);
        const CapturedImage image = capture();
        int drawn = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const Pixel p = at(image, x, y);
                if (p.r + p.g + p.b == 0) continue;
                ++drawn;
                ASSERT_LE(distance(p, expected), 3) << (smooth ? "smooth " : "flat ") << x << "," << y << ": " << p.r
                                                     << " " << p.g << " " << p.b;
            }
        EXPECT_GT(drawn, 500);
    }
}

// Background and shading come from the view's flags (keys k and u) in every
// frame drawn, whatever the GL state the frame before left.
TEST_F(ColourRender, ViewFlagsSetBackgroundAndShadingOfEveryFrame) {
    std::vector<double> hill(31 * 31);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 31; ++i) hill[j * 31 + i] = 6 * std::exp(-((i - 15) * (i - 15) + (j - 15) * (j - 15)) / 40.0);
    writeGrid(dir.file("hill.tif"), 31, 31, hill);
    prepare("grid " + dir.file("hill.tif") + " 200 180 150\nmode 5\n", 200);
    lookFrom(15, -25, 30, 0, -40);
    const CapturedImage flatBlack = capture();
    ctx.view.blackBackground = false;
    ctx.view.smoothShading = true;
    const CapturedImage smoothWhite = capture();
    ctx.view.blackBackground = true;
    ctx.view.smoothShading = false;
    const CapturedImage again = capture();
    const Pixel corner = at(flatBlack, 0, 0), whiteCorner = at(smoothWhite, 0, 0);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);
    EXPECT_EQ(whiteCorner.r + whiteCorner.g + whiteCorner.b, 3 * 255);
    size_t shadingDiffers = 0;
    for (size_t k = 0; k < flatBlack.rgb.size(); k += 3) {
        const Pixel a = at(flatBlack, static_cast<int>(k / 3 % 200), static_cast<int>(k / 3 / 200));
        const Pixel b = at(smoothWhite, static_cast<int>(k / 3 % 200), static_cast<int>(k / 3 / 200));
        shadingDiffers += a.r + a.g + a.b > 0 && b.r + b.g + b.b < 3 * 255 && std::abs(a.r - b.r) > 2;
    }
    EXPECT_GT(shadingDiffers, 200u);
    EXPECT_EQ(again.rgb, flatBlack.rgb);
}

// The window shows the legend where an image of scale 1 has it, pixel for
// pixel; with the legend off neither has it.
TEST_F(ColourRender, WindowLegendMatchesTheImageLegend) {
    writeGrid(dir.file("g.tif"), 20, 20, std::vector<double>(400, 1.0));
    prepare("grid " + dir.file("g.tif") + " 255 0 0\nramp depth 0 2\nlabel Depth [m]\nmode 5\n", 300);
    lookFrom(10, -20, 30, 0, -40);
    ASSERT_TRUE(ctx.view.legend.present);
    auto windowFrame = [&] {
        OffscreenFramebuffer target;
        std::string error;
        EXPECT_TRUE(createOffscreenFramebuffer(target, 300, 300, DepthFormat::Depth24, error)) << error;
        bindOffscreenFramebuffer(target);
        glViewport(0, 0, 300, 300);
        drawFrame(ctx, nullptr);
        CapturedImage image;
        image.width = image.height = 300;
        image.rgb.resize(300 * 300 * 3);
        EXPECT_TRUE(readOffscreenRgbTopDown(target, image.rgb.data()));
        destroyOffscreenFramebuffer(target);
        return image;
    };
    const PixelBox box = legendPlacement(300, 300, ctx.view.legend.imageWidth, ctx.view.legend.imageHeight, 1);
    const CapturedImage shown = windowFrame(), written = capture();
    for (int y = box.top; y < box.top + box.height; ++y)
        for (int x = box.left; x < box.left + box.width; ++x) {
            const Pixel a = at(shown, x, y), b = at(written, x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
    EXPECT_GT(at(shown, box.left + 2, box.top + 2).r, 200);  // the light background
    ctx.view.legend.visible = false;
    const CapturedImage hidden = windowFrame();
    EXPECT_LT(at(hidden, box.left + 2, box.top + 2).r, 200);
}

}  // namespace

// A triangle mesh with a ramp is coloured by its node elevation as a grid
// is: two level squares at heights 1 and 3, seen from straight above as a
// lit surface, show the ramp's colours of 1 and 3, and the legend is theirs.
TEST(MeshColourRender, LevelPartsOfARampColouredMeshShowTheirElevationsColour) {
    TempDir dir;
    writeTextFile(dir.file("m.node"),
                  "8 2 1 1\n1 0 0 1 0\n2 10 0 1 0\n3 10 10 1 0\n4 0 10 1 0\n"
                  "5 20 0 3 0\n6 30 0 3 0\n7 30 10 3 0\n8 20 10 3 0\n");
    writeTextFile(dir.file("m.ele"), "4 3 0\n1 1 2 3\n2 1 3 4\n3 5 6 7\n4 5 7 8\n");
    writeTextFile(dir.file("scene.txt"), "pos 15 5 40\nangles 0 -89.9\nmesh " + dir.file("m") +
                                             " 255 255 255\nramp elevation 0 4\nmode 3\n");
    ViewerContext ctx;
    const PreparedGLScene scene = prepareGLScene(ctx, dir.file("scene.txt"), 400, 400);
    ASSERT_TRUE(scene.prepared) << scene.console;
    ctx.view.legend.visible = false;
    const CapturedImage image = captureOrFail(ctx, 1, CaptureMethod::onePass);
    const ColourRamp elevation = *findBuiltInRamp("elevation");
    // Square centres lie 10 m either side of the eye, 37 m and 39 m below it.
    const double focal = 200 / std::tan(30.0 * 3.14159265358979 / 180);
    for (const double z : {1.0, 3.0}) {
        const int cx = 200 + static_cast<int>(std::lround((z == 1 ? -10 : 10) * focal / (40 - z)));
        const Rgb expected = rampColour(elevation, z, 0, 4);
        for (int y = 195; y <= 205; y += 5)
            for (int x = cx - 5; x <= cx + 5; x += 5) {
                const uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
                EXPECT_LE(std::max({std::abs(p[0] - expected.r), std::abs(p[1] - expected.g),
                                    std::abs(p[2] - expected.b)}),
                          6)
                    << "height " << z << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(ctx.view.legend.present);
    EXPECT_EQ(ctx.view.legend.min, 0);
    EXPECT_EQ(ctx.view.legend.max, 4);
}
