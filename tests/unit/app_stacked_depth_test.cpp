// Shallow water stacked on terrain keeps its depth from far away: a 2 cm layer
// over a valley seen from 1.5 km is drawn where it lies, in every image path.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/scene_setup.h"
#include "output/image_capture.h"
#include "readers/grid_accumulation.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kWidth = 300, kHeight = 200;  // 5 m cells: a 1.5 x 1 km valley
constexpr double kX0 = 500000, kY0 = 5400000, kCell = 5;

float valley(int i, int j) {
    const double across = (j - kHeight / 2.0) * kCell;  // metres from the valley floor
    return static_cast<float>(180 + 0.002 * across * across + 3 * std::sin(i * 0.05) + 0.4 * std::sin(i * 1.3 + j * 0.7));
}

bool wet(int i, int j) { return std::abs(j - kHeight / 2) < 40 && i > 20 && i < 280; }

class StackedDepth : public testing::Test {
protected:
    // Terrain (red) and, stacked on it, a depth of 2 cm (blue), both as lit
    // triangles or both as points, seen straight down from 1.5 km above the
    // valley floor.
    void buildScene(bool withTerrain, bool points) {
        ctx = ViewerContext{};
        std::vector<float> terrain(kWidth * kHeight), depth(kWidth * kHeight);
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i) {
                terrain[j * kWidth + i] = valley(i, j);
                depth[j * kWidth + i] = wet(i, j) ? 0.02f : -9999.0f;
            }
        GridLayer base = makeGrid(kWidth, kHeight, kX0, kY0, kCell, -9999, terrain);
        base.color = {1, 0, 0};
        GridLayer water = makeGrid(kWidth, kHeight, kX0, kY0, kCell, -9999, depth);
        water.color = {0, 0, 1};
        water.add = true;
        accumulateGrid(water, base, 0.01);
        if (!withTerrain) base.showPoints = false;  // drawn, but nothing of it shows
        ctx.layers.grids.clear();
        ctx.layers.grids.push_back(std::move(base));
        ctx.layers.grids.push_back(std::move(water));
        for (GridLayer& grid : ctx.layers.grids) {
            if (!withTerrain && &grid == &ctx.layers.grids[0]) continue;
            grid.showPoints = points;
            grid.showTriangles = !points;
        }
        const WindowSquare square = placeGLView(ctx, 400, 400, kX0 + 750, kY0 + 500, 180 + 1500, 0, -89.5);
        for (GridLayer& grid : ctx.layers.grids) buildGridGeometry(ctx, grid, square, true, true, true);
        ctx.view.lightingProgram = linkLightingProgramQuietly();
    }

    // A valley level along x as lit triangles (red, drawn or not) and over
    // it a vector field on the terrain (green segments 15 m long along x, so
    // 0.05 above the terrain all along, every 4th cell), seen as buildScene's
    // scene is.
    void buildArrowScene(bool terrainDrawn) {
        ctx = ViewerContext{};
        std::vector<float> terrain(kWidth * kHeight);
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i) terrain[j * kWidth + i] = valley(0, j);
        GridLayer base = makeGrid(kWidth, kHeight, kX0, kY0, kCell, -9999, terrain);
        base.color = {1, 0, 0};
        base.showPoints = false;
        base.showTriangles = terrainDrawn;
        ctx.layers.grids.clear();
        ctx.layers.grids.push_back(std::move(base));
        VectorFieldLayer field;
        field.width = kWidth;
        field.height = kHeight;
        field.xll = kX0;
        field.yll = kY0;
        field.cellSize = kCell;
        field.noData = -9999;
        field.sampleStep = 4;
        field.color = {0, 1, 0};
        field.baseValues = ctx.layers.grids[0].values;
        field.uValues = FloatArray(new float[kWidth * kHeight]);
        field.vValues = FloatArray(new float[kWidth * kHeight]);
        for (int k = 0; k < kWidth * kHeight; ++k) {
            field.uValues[k] = 15;
            field.vValues[k] = 0;
        }
        ctx.layers.vectorFields.clear();
        ctx.layers.vectorFields.push_back(std::move(field));
        const WindowSquare square = placeGLView(ctx, 400, 400, kX0 + 750, kY0 + 500, 180 + 1500, 0, -89.5);
        buildGridGeometry(ctx, ctx.layers.grids[0], square, true, true, true);
        buildVectorFieldGeometry(ctx, ctx.layers.vectorFields[0], square);
        ctx.view.lightingProgram = linkLightingProgramQuietly();
    }

    CapturedImage capture(int factor, CaptureMethod method) { return captureOrFail(ctx, factor, method); }

    ViewerContext ctx;
};

bool blue(const CapturedImage& image, size_t pixel) { return image.rgb[3 * pixel + 2] > image.rgb[3 * pixel] + 20; }

// Of the pixels the water covers (away from its edges, for faces), the share
// drawn blue with the terrain beneath it.
double waterShown(const CapturedImage& alone, const CapturedImage& stacked, int margin) {
    const int w = alone.width, h = alone.height;
    size_t interior = 0, shown = 0;
    for (int y = margin; y < h - margin; ++y)
        for (int x = margin; x < w - margin; ++x) {
            bool inside = true;
            for (int dy = -margin; dy <= margin && inside; dy += std::max(margin, 1))
                for (int dx = -margin; dx <= margin && inside; dx += std::max(margin, 1))
                    inside = blue(alone, static_cast<size_t>(y + dy) * w + (x + dx));
            if (!inside) continue;
            ++interior;
            shown += blue(stacked, static_cast<size_t>(y) * w + x);
        }
    EXPECT_GT(interior, static_cast<size_t>(w * h / 200));  // the water is in the picture
    return interior ? static_cast<double>(shown) / interior : 0;
}

TEST_F(StackedDepth, TwoCentimetresOfWaterShowFromOneAndAHalfKilometres) {
    for (bool points : {false, true}) {
        for (int factor : {1, 4}) {
            buildScene(false, points);
            const CapturedImage alone = capture(factor, CaptureMethod::onePass);
            buildScene(true, points);
            for (CaptureMethod method : {CaptureMethod::onePass, CaptureMethod::narrowedTiles})
                EXPECT_GE(waterShown(alone, capture(factor, method), points ? 0 : 3), 0.95)
                    << (points ? "points" : "triangles") << ", factor " << factor;
        }
    }
}

// Velocity arrows 5 cm above the terrain keep their depth from 1.5 km: the
// arrow pixels of the field drawn alone still show over the terrain (with
// the old near plane about half of them sank into it).
TEST_F(StackedDepth, ArrowsOverTheTerrainShowFromOneAndAHalfKilometres) {
    auto green = [](const CapturedImage& image, size_t pixel) {
        return image.rgb[3 * pixel + 1] > 100 && image.rgb[3 * pixel] < 60;
    };
    for (int factor : {1, 4}) {
        buildArrowScene(false);
        const CapturedImage alone = capture(factor, CaptureMethod::onePass);
        buildArrowScene(true);
        for (CaptureMethod method : {CaptureMethod::onePass, CaptureMethod::narrowedTiles}) {
            const CapturedImage over = capture(factor, method);
            size_t arrows = 0, shown = 0;
            for (size_t p = 0; p < alone.rgb.size() / 3; ++p) {
                if (!green(alone, p)) continue;
                ++arrows;
                shown += green(over, p);
            }
            ASSERT_GT(arrows, 2000u * factor);
            EXPECT_GE(static_cast<double>(shown) / arrows, 0.97) << "factor " << factor;
        }
    }
}

TEST_F(StackedDepth, ScenesWithoutStackedLayersKeepTheOldNearPlane) {
    buildScene(true, false);
    EXPECT_GT(nearPlane(ctx), 100);
    ctx.layers.grids[1].add = false;
    EXPECT_DOUBLE_EQ(nearPlane(ctx), 0.1);
    ctx.layers.grids[1].add = true;
    ctx.camera.z = 150;  // below the valley's rims: nothing gained, nothing risked
    EXPECT_DOUBLE_EQ(nearPlane(ctx), 0.1);
    buildArrowScene(true);
    EXPECT_GT(nearPlane(ctx), 100);
}

}  // namespace
