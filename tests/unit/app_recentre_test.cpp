// Re-centring and batch grids, with real GL buffers in a headless context:
// the window follows the camera, batch shots after a flight are built in the
// moved window, and a replaced grid keeps the display switches of the old one.
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "app/batch_shots.h"
#include "app/recentre.h"
#include "model/scene_setup.h"
#include "render/layer_upload.h"
#include "tests/support/headless_gl.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

class Recentring : public testing::Test {
protected:
    void SetUp() override {
        // A 200 x 200 terrain of 1 m cells at (1000, 2000), a window of 40 cells.
        std::vector<float> heights(200 * 200);
        for (size_t k = 0; k < heights.size(); ++k) heights[k] = static_cast<float>(k % 200);
        ctx.layers.grids.push_back(makeGrid(200, 200, 1000, 2000, 1, -9999, heights));
        ctx.window.tileSize = 40;
        computeSceneOrigin(ctx);
        placeCamera(ctx, StartPosition{true, 1050, 2050, 10});
        const WindowSquare square = windowAroundCamera(ctx);
        buildGridGeometry(ctx, ctx.layers.grids[0], square, true, true, true);
        recordWindowBuild(ctx.window, square, std::nullopt);
    }
    // x, y of the first vertex in the grid's buffer, back in map units. The
    // window takes the nodes from the one half a cell west and south of its corner.
    std::pair<double, double> firstVertex(const GridLayer& grid) {
        float xyz[3] = {0, 0, 0};
        glBindBuffer(GL_ARRAY_BUFFER, grid.vertexBuffer.name());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof xyz, xyz);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return {xyz[0] + ctx.sceneOriginX, xyz[1] + ctx.sceneOriginY};
    }

    ViewerContext ctx;
};

TEST_F(Recentring, MovesTheWindowOriginCentreAndGeometryWithTheCamera) {
    EXPECT_DOUBLE_EQ(ctx.window.originX, 1030);
    EXPECT_EQ(firstVertex(ctx.layers.grids[0]), (std::pair<double, double>{1029, 2029}));

    ctx.camera.x += 5;  // within a quarter of the 40 m side: nothing moves
    recentreGeometry(ctx);
    EXPECT_DOUBLE_EQ(ctx.window.originX, 1030);

    ctx.camera.x += 20;  // 25 m from the centre: rebuilt around (1075, 2050)
    recentreGeometry(ctx);
    EXPECT_DOUBLE_EQ(ctx.window.originX, 1055);
    EXPECT_DOUBLE_EQ(ctx.window.originY, 2030);
    EXPECT_DOUBLE_EQ(ctx.window.centreX, 1075);
    EXPECT_DOUBLE_EQ(ctx.window.centreY, 2050);
    EXPECT_EQ(firstVertex(ctx.layers.grids[0]), (std::pair<double, double>{1054, 2029}));
}

TEST_F(Recentring, BatchGridAfterAFlightIsBuiltInTheMovedWindowWithTheOldSwitches) {
    TempDir dir;
    RasterSpec depth;
    depth.width = depth.height = 200;
    depth.geoTransform = {999.5, 1, 0, 2199.5, 0, -1};  // the terrain's cells
    depth.rowsTopDown.assign(200 * 200, 1.0);
    writeRaster(dir.file("d.tif"), depth);

    ctx.camera.y += 30;
    recentreGeometry(ctx);
    ASSERT_DOUBLE_EQ(ctx.window.originY, 2060);

    GridLayer& terrain = ctx.layers.grids[0];
    terrain.showPoints = false;
    terrain.showTriangles = true;  // as after o o o o o
    TifDirSource source;
    source.folder = dir.path;
    source.add = true;
    MessageCapture quiet;
    const GridLayer& shot = loadBatchGrid(ctx, source, "d.tif");
    EXPECT_TRUE(shot.showTriangles);
    EXPECT_FALSE(shot.showPoints);
    EXPECT_GT(shot.triangleIndexCount, 0);  // the index set its mode draws was built
    EXPECT_EQ(shot.rowLineLengths.size(), 0u);
    EXPECT_EQ(firstVertex(shot), (std::pair<double, double>{1029, 2059}));
}

}  // namespace
