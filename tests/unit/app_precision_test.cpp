// Drawing precision follows the distance to the camera, not the scene's
// extent: a stray vertex far away (a null geometry at (0, 0)) moves the scene
// origin but leaves a 0.1 m grid 4000 km away as fine as before.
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

CapturedImage fineGridSeenFromClose(bool strayPoint) {
    ViewerContext ctx;
    std::vector<float> heights(100 * 100);
    for (size_t k = 0; k < heights.size(); ++k) heights[k] = 0.05f * static_cast<float>((k / 100 + k % 100) % 3);
    GridLayer grid = makeGrid(100, 100, 500000.05, 4000000.05, 0.1, -9999, heights);
    grid.color = {1, 1, 1};
    ctx.layers.grids.push_back(std::move(grid));
    if (strayPoint) {
        VectorLayer stray;
        stray.points = {{0, 0, 0}};
        stray.hasPoints = true;
        stray.vertexCount = 1;
        ctx.layers.vectors.push_back(std::move(stray));
    }
    const WindowSquare square = placeGLView(ctx, 300, 300, 500005, 4000005, 8, 0, -89);
    buildGridGeometry(ctx, ctx.layers.grids[0], square, true, true, true);
    for (VectorLayer& layer : ctx.layers.vectors) buildVectorGeometry(ctx, layer);
    ctx.view.lightingProgram = linkLightingProgramQuietly();
    return captureOrFail(ctx, 1, CaptureMethod::onePass);
}

TEST(DrawingPrecision, AStrayVertexFarAwayLeavesAFineGridWhole) {
    const CapturedImage alone = fineGridSeenFromClose(false);
    const CapturedImage withStray = fineGridSeenFromClose(true);

    // Unlit points, one per 0.1 m node, about three pixels apart: each must
    // land where it lands without the stray vertex.
    ASSERT_EQ(alone.rgb.size(), withStray.rgb.size());
    auto drawn = [](const CapturedImage& image, size_t k) {
        return image.rgb[k] + image.rgb[k + 1] + image.rgb[k + 2] > 0;
    };
    size_t points = 0, moved = 0;
    for (size_t k = 0; k < alone.rgb.size(); k += 3) {
        points += drawn(alone, k);
        moved += drawn(alone, k) != drawn(withStray, k);
    }
    EXPECT_GT(points, 5000u);  // the grid's nodes fill the view
    EXPECT_LT(moved, points / 100);
}

}  // namespace
