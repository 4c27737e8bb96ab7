// The probe: the pixel under the mouse picks the drawn surface, and the
// probe line gives every layer's value at that point.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/probe.h"
#include "model/scene_setup.h"
#include "tests/support/test_support.h"

namespace {

// A 10 x 10 terrain of 2-unit cells at 0 (lower-left centre (1001, 2001)),
// a depth grid stacked on it (add: the record holds terrain + depth, the
// file the depth), and a vector field over the western half.
ViewerContext probeScene(const TempDir& dir) {
    ViewerContext ctx;
    std::vector<float> terrain(100), stacked(100);
    RasterSpec depth;
    depth.width = depth.height = 10;
    depth.geoTransform = {1000, 2, 0, 2020, 0, -2};
    depth.hasNoData = true;
    for (int r = 0; r < 10; ++r)       // south-first row
        for (int c = 0; c < 10; ++c) {
            const float d = c < 3 ? -9999.0f : static_cast<float>(0.25 * c + 0.01 * r);
            terrain[r * 10 + c] = 5;
            stacked[r * 10 + c] = d == -9999.0f ? -9999.0f : 5 + d;
            depth.rowsTopDown.push_back(0);
        }
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            depth.rowsTopDown[(9 - r) * 10 + c] = c < 3 ? -9999 : static_cast<float>(0.25 * c + 0.01 * r);
    writeRaster(dir.file("depth.tif"), depth);
    GridLayer base = makeGrid(10, 10, 1001, 2001, 2, -9999, terrain);
    base.path = "dem.tif";
    GridLayer water = makeGrid(10, 10, 1001, 2001, 2, -9999, stacked);
    water.path = dir.file("depth.tif");
    water.add = true;
    water.vertexCount = 1;  // built: the pick only looks at grids with geometry
    base.vertexCount = 1;
    ctx.layers.grids.push_back(std::move(base));
    ctx.layers.grids.push_back(std::move(water));
    VectorFieldLayer field;
    field.uFile = "vx.tif";
    field.width = 5;
    field.height = 10;
    field.xll = 1001;
    field.yll = 2001;
    field.cellSize = 2;
    field.noData = -9999;
    field.uValues = FloatArray(new float[50]);
    field.vValues = FloatArray(new float[50]);
    for (int k = 0; k < 50; ++k) {
        field.uValues[k] = 3;
        field.vValues[k] = k == 0 ? -9999 : 4;
    }
    ctx.layers.vectorFields.push_back(std::move(field));
    ctx.window.tileSize = 100;
    computeSceneOrigin(ctx);
    const WindowSquare square = windowAroundCamera(ctx);
    recordWindowBuild(ctx.window, square, std::nullopt);
    return ctx;
}

}  // namespace

TEST(Probe, LineGivesEveryLayersValueAtThePoint) {
    TempDir dir;
    ViewerContext ctx = probeScene(dir);
    const std::string water = dir.file("depth.tif");
    // Column 4, row 2 from the south: depth 1.02, stacked 6.02; field cell (4, 2).
    EXPECT_EQ(probeLine(ctx, 1009.9, 2005.1),
              "probe x 1009.900 y 2005.100: dem.tif 5; " + water + " 1.02 stacked 6.02; vx.tif u 3 v 4 speed 5");
    // Dry cell: no-data in the file and the stack; the field's v is no-data at its first cell.
    EXPECT_EQ(probeLine(ctx, 1000.5, 2000.5),
              "probe x 1000.500 y 2000.500: dem.tif 5; " + water + " no-data stacked no-data; vx.tif u 3 v no-data speed no-data");
    // East of the field, and off everything.
    EXPECT_EQ(probeLine(ctx, 1019, 2019),
              "probe x 1019.000 y 2019.000: dem.tif 5; " + water + " 2.34 stacked 7.34; vx.tif outside");
    EXPECT_EQ(probeLine(ctx, 900, 2005),
              "probe x 900.000 y 2005.000: dem.tif outside; " + water + " outside; vx.tif outside outside every grid");
}

TEST(Probe, ThePixelUnderTheMousePicksTheNearestDrawnSurface) {
    TempDir dir;
    ViewerContext ctx = probeScene(dir);
    ctx.view.windowWidth = ctx.view.windowHeight = 101;
    // Straight down (nearly) over the centre of column 6, row 7.
    ctx.camera.x = 1013 - ctx.sceneOriginX;
    ctx.camera.y = 2015 - ctx.sceneOriginY;
    ctx.camera.z = 50;
    ctx.camera.pitch = -89.999;
    ProbePick pick = pickAtPixel(ctx, 50, 50);
    ASSERT_TRUE(pick.hit);
    EXPECT_NEAR(pick.x, 1013, 0.01);
    EXPECT_NEAR(pick.y, 2015, 0.01);
    EXPECT_FLOAT_EQ(static_cast<float>(pick.z), ctx.layers.grids[1].values[7 * 10 + 6]);  // the water on top
    // The water hidden (mode 0): the terrain beneath is met.
    ctx.layers.grids[1].showPoints = false;
    pick = pickAtPixel(ctx, 50, 50);
    ASSERT_TRUE(pick.hit);
    EXPECT_NEAR(pick.z, 5, 1e-9);
    // Looking up: nothing.
    ctx.camera.pitch = 30;
    EXPECT_FALSE(pickAtPixel(ctx, 50, 50).hit);
}
