// Image capture in one pass against the tiles, on a scene with every layer
// kind, in a headless GL context.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/scene_setup.h"
#include "output/image_capture.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/test_support.h"

namespace {

// Each test gets a fresh ctx whose whole scene is built and uploaded in SetUp, inside the single
// GL context the shared environment made before the first test.
class Capture : public testing::Test {
protected:
    void SetUp() override { buildScene(); }

    // A hill with a hole, a two-triangle mesh, a line, points and arrows,
    // seen obliquely so that lines, points and lit faces all show.
    void buildScene() {
        std::vector<float> heights(60 * 40);
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 60; ++i)
                heights[j * 60 + i] = (i > 20 && i < 26 && j > 10 && j < 14)
                                          ? -9999.0f
                                          : static_cast<float>(10 * std::sin(i * 0.2) * std::cos(j * 0.15));
        // 60 by 40 cells of 5 m from the origin: the grid covers 300 by 200 m.
        GridLayer grid = makeGrid(60, 40, 0, 0, 5, -9999, heights);
        grid.color = {0.8f, 0.6f, 0.3f};
        grid.showPoints = false;
        grid.showTriangles = true;
        ctx.layers.grids.push_back(std::move(grid));
        // A flat layer at height 12 over the same extent, drawn as row lines, so parts of the hill
        // rise above and parts stay below it.
        GridLayer lines = makeGrid(60, 40, 0, 0, 5, -9999, std::vector<float>(60 * 40, 12.0f));
        lines.color = {0.2f, 0.4f, 1.0f};
        lines.showPoints = false;
        lines.showRowLines = true;
        ctx.layers.grids.push_back(std::move(lines));

        MeshLayer mesh;
        mesh.color = {1, 1, 1};
        mesh.nodes = {{50, 50, 20, 0}, {150, 50, 25, 0}, {100, 150, 30, 0}, {200, 150, 20, 0}};
        // The two triangles share the edge between nodes 1 and 2.
        mesh.triangles = {{{0, 1, 2}}, {{1, 3, 2}}};
        ctx.layers.meshes.push_back(std::move(mesh));

        VectorLayer vector;
        vector.color = {1, 0, 0};
        vector.lines = {{{10, 10, 15}, {250, 180, 15}}};
        vector.points = {{30, 100, 14}, {200, 40, 14}};
        vector.hasLines = vector.showLines = true;
        vector.vertexCount = 4;
        ctx.layers.vectors.push_back(std::move(vector));

        VectorFieldLayer field;
        field.width = 20;
        field.height = 10;
        field.cellSize = 10;
        field.xll = 20;
        field.yll = 30;
        field.noData = -9999;
        field.color = {0, 1, 0};
        // 200 values fill the 20 by 10 field; every arrow is (6, 3) on a base of 16.
        field.uValues = FloatArray(new float[200]);
        field.vValues = FloatArray(new float[200]);
        field.baseValues = FloatArray(new float[200]);
        for (int k = 0; k < 200; ++k) {
            field.uValues[k] = 6;
            field.vValues[k] = 3;
            field.baseValues[k] = 16;
        }
        ctx.layers.vectorFields.push_back(std::move(field));

        // The 150 by 100 window is the size a factor-1 capture is checked against; the returned
        // square feeds the grid and field geometry, so placement comes first.
        const WindowSquare square = placeGLView(ctx, 150, 100, 150, -120, 160, 10, -40);
        for (GridLayer& g : ctx.layers.grids) buildGridGeometry(ctx, g, square, true, true, true);
        buildMeshGeometry(ctx, ctx.layers.meshes[0]);
        ctx.layers.meshes[0].showWireframe = false;
        ctx.layers.meshes[0].showSurface = true;
        buildVectorGeometry(ctx, ctx.layers.vectors[0]);
        buildVectorFieldGeometry(ctx, ctx.layers.vectorFields[0], square);
        // Lit triangles and the surface need the lighting program.
        ctx.view.lightingProgram = linkLightingProgramQuietly();
    }

    CapturedImage capture(int factor, CaptureMethod method) { return captureOrFail(ctx, factor, method); }

    ViewerContext ctx;
};

// Counts bytes, not pixels, over tolerance; it walks a's size, so callers first assert equal
// sizes. The uint8_t values promote to int, so the difference can go negative and abs sees its
// true size.
size_t differingBytes(const CapturedImage& a, const CapturedImage& b, int tolerance) {
    size_t count = 0;
    for (size_t k = 0; k < a.rgb.size(); ++k) count += std::abs(a.rgb[k] - b.rgb[k]) > tolerance;
    return count;
}

TEST_F(Capture, OnePassEqualsTheTilesByteForByte) {
    // Factor 1 compares at window size, factor 3 at an enlarged size of 450 by 300.
    for (int factor : {1, 3}) {
        const CapturedImage pass = capture(factor, CaptureMethod::onePass);
        const CapturedImage tiles = capture(factor, CaptureMethod::enlargedTiles);
        ASSERT_EQ(pass.width, 150 * factor);
        ASSERT_EQ(pass.height, 100 * factor);
        ASSERT_EQ(tiles.rgb.size(), pass.rgb.size());
        // The differing-byte count is only built into the message when the images differ.
        EXPECT_TRUE(pass.rgb == tiles.rgb) << differingBytes(pass, tiles, 0) << " bytes differ at factor "
                                           << factor;
        // Not a blank picture: the scene's colours are in it.
        size_t lit = 0;
        // A byte above 40 counts as lit, and more than a tenth of all bytes must be lit.
        for (uint8_t v : pass.rgb) lit += v > 40;
        EXPECT_GT(lit, pass.rgb.size() / 10);
    }
}

// Tiles with their own part of the frustum serve images wider than a viewport
// may be; they show the same picture as one pass, up to rounding at edges.
TEST_F(Capture, NarrowedTilesShowTheSamePicture) {
    // Factor 4 gives 600 by 400 pixels.
    const CapturedImage pass = capture(4, CaptureMethod::onePass);
    const CapturedImage tiles = capture(4, CaptureMethod::narrowedTiles);
    ASSERT_EQ(tiles.rgb.size(), pass.rgb.size());
    // A tolerance of 40 absorbs rounding at tile edges; fewer than 1 in 200 bytes may differ by
    // more.
    EXPECT_LT(differingBytes(pass, tiles, 40), pass.rgb.size() / 200);
}

}  // namespace
