/*
 * Tests the startup steps on a fresh ViewerContext from the fixture. computeSceneOrigin takes the
 * smallest lower-left corner over grids with cells, meshes, vector fields and vector layers with
 * vertices, and picks the first grid with cells as the base. placeCamera turns a start position
 * into camera coordinates relative to that origin. chooseActiveLayer picks the first layer of the
 * most preferred kind present.
 */
#include <cfloat>
#include <utility>

#include <gtest/gtest.h>

#include "model/context.h"
#include "model/scene_setup.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

class StartupSteps : public testing::Test {
protected:
    ViewerContext ctx;
};

TEST_F(StartupSteps, OriginIsTheSmallestCornerOverAllLayers) {
    ctx.layers.grids.push_back(makeGrid(1, 1, 500, 900, 2, -9999, {1}));
    ctx.layers.grids.push_back(makeGrid(1, 1, 100, 950, 7, -9999, {1}));
    MeshLayer mesh;
    mesh.minX = 300;
    mesh.minY = 800;
    ctx.layers.meshes.push_back(std::move(mesh));
    VectorFieldLayer field;
    field.xll = 400;
    field.yll = 850;
    ctx.layers.vectorFields.push_back(std::move(field));
    VectorLayer vector;
    vector.vertexCount = 2;
    vector.minX = 450;
    vector.minY = 700;
    ctx.layers.vectors.push_back(std::move(vector));
    VectorLayer empty;  // no vertices: its zero corner must not count
    ctx.layers.vectors.push_back(std::move(empty));

    // The origin x of 100 comes from the second grid and y of 700 from the vector layer. The base
    // cell size is still the first grid's 2, not the smaller-cornered grid's 7.
    computeSceneOrigin(ctx);
    EXPECT_EQ(ctx.sceneOriginX, 100);
    EXPECT_EQ(ctx.sceneOriginY, 700);
    EXPECT_EQ(ctx.window.baseCellSize, 2);  // the first grid's
    EXPECT_EQ(ctx.window.baseGridIndex, 0);
}

// A grid that could not be read (cell size 0, corner (0, 0)) is neither the
// base nor a corner, and is named once; the next grid with cells is the base.
TEST_F(StartupSteps, GridsWithoutCellsAreLeftOutOfBaseAndOrigin) {
    GridLayer unread;
    unread.path = "bad.tif";
    ctx.layers.grids.push_back(std::move(unread));
    GridLayer noArray = makeGrid(0, 0, -50, -50, 3, -9999, {});
    noArray.path = "empty.tif";
    ctx.layers.grids.push_back(std::move(noArray));
    ctx.layers.grids.push_back(makeGrid(2, 2, 500, 900, 2, -9999, {1, 1, 1, 1}));
    ctx.layers.grids.push_back(makeGrid(1, 1, 400, 950, 7, -9999, {1}));

    MessageCapture messages;
    computeSceneOrigin(ctx);
    // Each grid without cells is named once, in list order.
    EXPECT_EQ(messages.take(),
              "grid bad.tif holds no cells: left out of the scene origin\n"
              "grid empty.tif holds no cells: left out of the scene origin\n");
    // Only grids with cells count: x 400 is the last grid's and y 900 the third's, while the -50
    // corner of empty.tif is ignored.
    EXPECT_EQ(ctx.sceneOriginX, 400);
    EXPECT_EQ(ctx.sceneOriginY, 900);
    EXPECT_EQ(ctx.window.baseCellSize, 2);
    EXPECT_EQ(ctx.window.baseGridIndex, 2);

    // With no grid contributing, the origin falls back to DBL_MAX, as for an empty scene, and the
    // base index becomes -1.
    ctx.layers.grids.erase(ctx.layers.grids.begin() + 2, ctx.layers.grids.end());  // only grids without cells
    computeSceneOrigin(ctx);
    EXPECT_EQ(ctx.sceneOriginX, DBL_MAX);
    EXPECT_EQ(ctx.window.baseCellSize, 0);
    EXPECT_EQ(ctx.window.baseGridIndex, -1);
}

TEST_F(StartupSteps, EmptySceneKeepsTheLargestDouble) {
    // DBL_MAX stays as the start value of the minimum when no layer has a corner.
    computeSceneOrigin(ctx);
    EXPECT_EQ(ctx.sceneOriginX, DBL_MAX);
    EXPECT_EQ(ctx.sceneOriginY, DBL_MAX);
    EXPECT_EQ(ctx.window.baseCellSize, 0);
    EXPECT_EQ(ctx.window.baseGridIndex, -1);
}

TEST_F(StartupSteps, CameraFromPositionOrDefault) {
    ctx.sceneOriginX = 1000;
    ctx.sceneOriginY = 2000;
    // Camera coordinates are the position minus the scene origin: 1250.5 - 1000 = 250.5 and 2100 -
    // 2000 = 100.
    EXPECT_TRUE(placeCamera(ctx, StartPosition{true, 1250.5, 2100, 0}));
    EXPECT_EQ(ctx.camera.x, 250.5);
    EXPECT_EQ(ctx.camera.y, 100);

    // An x or y of exactly -1 counts as no position.
    for (auto [x, y] : {std::pair{-1.0, 5.0}, std::pair{5.0, -1.0}}) {
        // A refused position returns false and leaves the camera at the default (100, 100, 100).
        EXPECT_FALSE(placeCamera(ctx, StartPosition{true, x, y, 0}));
        EXPECT_EQ(ctx.camera.x, 100);
        EXPECT_EQ(ctx.camera.y, 100);
        EXPECT_EQ(ctx.camera.z, 100);
    }
}

TEST_F(StartupSteps, ActiveLayerPrefersGridThenMeshThenVector) {
    // Each added kind of higher preference takes over; with no layers the kind is kindNone and the
    // index -1.
    chooseActiveLayer(ctx);
    EXPECT_EQ(ctx.view.activeLayerKind, kindNone);
    EXPECT_EQ(ctx.view.activeLayerIndex, -1);
    ctx.layers.vectors.resize(2);
    chooseActiveLayer(ctx);
    EXPECT_EQ(ctx.view.activeLayerKind, kindVector);
    ctx.layers.meshes.resize(1);
    chooseActiveLayer(ctx);
    EXPECT_EQ(ctx.view.activeLayerKind, kindMesh);
    ctx.layers.grids.resize(3);
    chooseActiveLayer(ctx);
    EXPECT_EQ(ctx.view.activeLayerKind, kindGrid);
    EXPECT_EQ(ctx.view.activeLayerIndex, 0);
}
