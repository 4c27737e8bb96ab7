// Mesh results as drawn, in a headless GL context: the sloped-bed fixture
// (tests/support/make_mesh_results.py: bed 0.1 x, level water at 4, 6 and 8 m)
// prepared as the viewer prepares it and seen from straight above.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/mesh_result_steps.h"
#include "app/scene_preparation.h"
#include "geometry/colour_ramp.h"
#include "scene/scene_parser.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kSize = 400;
constexpr double kEyeX = 50, kEyeY = 25, kEyeZ = 120;
const double kLevels[] = {4, 6, 8};

struct Pixel {
    int r, g, b;
};

class MeshResultRender : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(meshResultFixtures().empty()); }

    std::string sloped() const { return meshResultFixtures() + "/sloped_bed.nc"; }

    void prepare(const std::string& layers) {
        ctx = ViewerContext{};
        const std::string path = dir.file("scene.txt");
        writeTextFile(path, "pos 50 25 120\nangles 0 -89.9\n" + layers);
        const PreparedGLScene scene = prepareGLScene(ctx, path, kSize, kSize);
        ASSERT_TRUE(scene.prepared) << scene.console;
        ASSERT_FALSE(ctx.layers.meshes.empty()) << scene.console;
    }

    CapturedImage capture() { return captureOrFail(ctx, 1, CaptureMethod::onePass); }

    // The pixel (x from the left, y from the top) a map point at height z
    // falls on, looking straight down from the eye.
    static std::pair<int, int> pixelOf(double x, double y, double z) {
        const double scale = (kSize / 2.0) / std::tan(30.0 * M_PI / 180) / (kEyeZ - z);
        return {static_cast<int>(std::lround(kSize / 2.0 + (x - kEyeX) * scale)),
                static_cast<int>(std::lround(kSize / 2.0 - (y - kEyeY) * scale))};
    }

    static Pixel at(const CapturedImage& image, std::pair<int, int> xy) {
        const uint8_t* p = image.rgb.data() + (static_cast<size_t>(xy.second) * image.width + xy.first) * 3;
        return {p[0], p[1], p[2]};
    }

    // Within tolerance of the ramp's colour for some value near `value`
    // (a pixel's place on the map is known to about a pixel).
    static bool showsValue(Pixel p, const ColourRamp& ramp, double value, double min, double max) {
        for (double v = value - 0.15; v <= value + 0.15; v += 0.005) {
            const Rgb c = rampColour(ramp, v, min, max);
            if (std::max({std::abs(p.r - c.r), std::abs(p.g - c.g), std::abs(p.b - c.b)}) <= 6) return true;
        }
        return false;
    }

    TempDir dir;
    ViewerContext ctx;
};

// At every step the wet part shows the ramp's colour of the depth under each
// pixel (level - 0.1 x, linear within each face), and nothing is drawn where
// a face has a dry corner (the last wet node is at x = 10 level - 10).
TEST_F(MeshResultRender, DepthOnASlopedBedIsColouredByValueAndDryFacesAreNotDrawn) {
    prepare("mesh_result " + sloped() + " depth 0 0 255\nramp viridis 0 8\n");
    ctx.view.legend.visible = false;  // it would cover the dry end
    const ColourRamp viridis = *findBuiltInRamp("viridis");
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(showMeshSeriesStep(ctx, step));
        const CapturedImage image = capture();
        const double level = kLevels[step], lastWet = 10 * level - 10;
        int checked = 0;
        for (double y = 3; y <= 47; y += 4) {
            for (double x = 2; x <= lastWet - 2; x += 3, ++checked) {
                const Pixel p = at(image, pixelOf(x, y, level));
                ASSERT_TRUE(showsValue(p, viridis, level - 0.1 * x, 0, 8))
                    << "x " << x << " y " << y << ": " << p.r << " " << p.g << " " << p.b;
            }
            for (double x = lastWet + 2; x <= 98; x += 3) {
                const Pixel p = at(image, pixelOf(x, y, 0.1 * x));
                ASSERT_EQ(p.r + p.g + p.b, 0) << "x " << x << " y " << y;
            }
        }
        EXPECT_GT(checked, 50);
    }
}

// Bed and water of the same file: wherever the water is drawn it covers the
// bed (blue), and the bed shows (grey) where the faces are dry; the boundary
// moves up the slope with the level.
TEST_F(MeshResultRender, TheWaterCoversTheBedWhereWetAndTheBedShowsWhereDry) {
    prepare("mesh_result " + sloped() + " elevation 128 128 128\nmode 3\nmesh_result " + sloped() +
            " stage 0 0 255\n");
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(showMeshSeriesStep(ctx, step));
        const CapturedImage image = capture();
        const double level = kLevels[step], lastWet = 10 * level - 10;
        for (double y = 3; y <= 47; y += 4)
            for (double x = 2; x <= 98; x += 2) {
                if (x > lastWet - 1 && x < lastWet + 11) continue;  // the face at the shore, and a pixel of slack
                const bool wet = x < lastWet;
                const Pixel p = at(image, pixelOf(x, y, wet ? level : 0.1 * x));
                if (wet)
                    ASSERT_TRUE(p.b > 40 && p.r == 0 && p.g == 0) << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
                else
                    ASSERT_TRUE(p.r > 40 && std::abs(p.r - p.b) <= 2) << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
            }
    }
}

// A step looks the same however it was reached: straight from start-up, or
// after every other step, forwards and back.
TEST_F(MeshResultRender, AStepLooksTheSameWhicheverStepCameBefore) {
    const std::string layers = "mesh_result " + sloped() + " elevation 128 128 128\nmode 3\nmesh_result " +
                               sloped() + " depth 0 0 255\nramp depth auto\nlabel Depth\n";
    for (int target = 0; target < 3; ++target) {
        SCOPED_TRACE("step " + std::to_string(target));
        prepare(layers);
        ASSERT_TRUE(showMeshSeriesStep(ctx, target));
        const CapturedImage direct = capture();
        prepare(layers);
        for (int step : {0, 1, 2, 1, 0, 1, 2})
            ASSERT_TRUE(showMeshSeriesStep(ctx, step));
        ASSERT_TRUE(showMeshSeriesStep(ctx, target));
        const CapturedImage stepped = capture();
        ASSERT_EQ(direct.rgb.size(), stepped.rgb.size());
        EXPECT_TRUE(direct.rgb == stepped.rgb);
        EXPECT_GT(*std::max_element(direct.rgb.begin(), direct.rgb.end()), 100);
    }
}

}  // namespace
