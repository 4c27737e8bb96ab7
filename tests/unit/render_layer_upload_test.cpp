// What the builders leave alone: a window that holds nothing of a layer keeps
// the layer, its buffers and the window centre as they were (no GL call is
// made on that path, so no GL context is needed here).
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/layer_upload.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(LayerUpload, EmptyGridWindowChangesNothing) {
    ViewerContext ctx;
    ctx.sceneOriginX = ctx.sceneOriginY = 0;
    ctx.window.centreX = 7;
    ctx.window.centreY = 8;
    GridLayer grid = makeGrid(3, 3, 0, 0, 1, -9999, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    grid.vertexCount = 42;
    grid.triangleIndexCount = 43;
    grid.quadIndexCount = 44;
    grid.rowLineLengths = {5};
    grid.columnLineLengths = {6};
    grid.vertexBuffer = GLBuffer(3);
    for (double x0 : {1000.0, -1000.0, kNaN})
        EXPECT_EQ(buildGridGeometry(ctx, grid, WindowSquare{x0, 0, 3}, true, true, true), -1.0f);

    // Too large for 32-bit counts: reported, and nothing changes either.
    GridLayer huge = makeGrid(1, 1, 0, 0, 1, -9999, {1});
    huge.width = huge.height = 50000;
    huge.vertexCount = 5;
    MessageCapture messages;
    EXPECT_EQ(buildGridGeometry(ctx, huge, WindowSquare{1, 1, 50000}, true, true, true), -1.0f);
    EXPECT_EQ(messages.text(), "error in malloc 1D float");
    EXPECT_EQ(huge.vertexCount, 5);

    EXPECT_EQ(grid.vertexCount, 42);
    EXPECT_EQ(grid.triangleIndexCount, 43);
    EXPECT_EQ(grid.quadIndexCount, 44);
    EXPECT_EQ(grid.rowLineLengths, std::vector<int32_t>{5});
    EXPECT_EQ(grid.columnLineLengths, std::vector<int32_t>{6});
    EXPECT_EQ(grid.vertexBuffer.name(), 3u);
    EXPECT_EQ(ctx.window.centreX, 7);
    EXPECT_EQ(ctx.window.centreY, 8);
}

TEST(LayerUpload, EmptyVectorFieldWindowKeepsThePreviousSegments) {
    ViewerContext ctx;
    ctx.sceneOriginX = 100;
    ctx.sceneOriginY = 200;
    VectorFieldLayer field;
    field.width = field.height = 2;
    field.xll = 100;
    field.yll = 200;
    field.cellSize = 10;
    field.noData = -9999;
    field.uValues = FloatArray(new float[4]());
    field.vValues = FloatArray(new float[4]());
    field.baseValues = FloatArray(new float[4]());
    field.vertexCount = 6;
    field.vertexBuffer = GLBuffer(4);
    for (double x0 : {-1000.0, 1000.0, kNaN})
        EXPECT_EQ(buildVectorFieldGeometry(ctx, field, WindowSquare{x0, 210, 20}), -1.0f);
    // A window of side 0, as when no grid sets the cell size.
    EXPECT_EQ(buildVectorFieldGeometry(ctx, field, WindowSquare{110, 210, 0}), -1.0f);
    EXPECT_EQ(field.vertexCount, 6);
    EXPECT_EQ(field.vertexBuffer.name(), 4u);
}

}  // namespace
