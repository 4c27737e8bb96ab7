/*
 * Tests the startup steps that work on shared scene state. computeSceneOrigin takes the smallest
 * lower-left corner over grid, mesh, vector-field and vector layers, and makes the first grid with
 * cells the base. placeCamera turns an absolute position into one relative to that origin.
 * chooseActiveLayer picks a layer by kind.
 */
#include <cfloat>

#include <gtest/gtest.h>

#include "app/scene_state.h"
#include "app/startup_steps.h"
#include "tests/support/test_support.h"

// The layer lists, origin and camera persist between tests, so each test starts and ends from a
// reset scene.
class StartupSteps : public testing::Test {
protected:
    void SetUp() override { resetSceneState(); }
    void TearDown() override { resetSceneState(); }
};

TEST_F(StartupSteps, OriginIsTheSmallestCornerOverAllLayers) {
    gridLayers.push_back(makeGrid(1, 1, 500, 900, 2, -9999, {1}));
    gridLayers.push_back(makeGrid(1, 1, 100, 950, 7, -9999, {1}));
    MeshLayer mesh;
    mesh.minX = 300;
    mesh.minY = 800;
    meshLayers.push_back(mesh);
    VectorFieldLayer field;
    field.xll = 400;
    field.yll = 850;
    vectorFieldLayers.push_back(field);
    VectorLayer vector;
    vector.vertexCount = 2;
    vector.minX = 450;
    vector.minY = 700;
    vectorLayers.push_back(vector);
    VectorLayer empty;  // no vertices: its zero corner must not count
    vectorLayers.push_back(empty);

    // x is the least of 500, 100, 300, 400 and 450, which is 100. y is the least of 900, 950, 800,
    // 850 and 700, which is 700. Counting the empty layer's (0, 0) corner would give (0, 0)
    // instead.
    computeSceneOrigin();
    EXPECT_EQ(sceneOriginX, 100);
    EXPECT_EQ(sceneOriginY, 700);
    EXPECT_EQ(baseCellSize, 2);  // the first grid's
    EXPECT_EQ(baseGridIndex, 0);
}

TEST_F(StartupSteps, EmptySceneKeepsTheLargestDouble) {
    // With no layers nothing lowers the origin from its starting DBL_MAX, and no base grid is
    // chosen.
    computeSceneOrigin();
    EXPECT_EQ(sceneOriginX, DBL_MAX);
    EXPECT_EQ(sceneOriginY, DBL_MAX);
    EXPECT_EQ(baseCellSize, 0);
    EXPECT_EQ(baseGridIndex, -1);
}

// A grid that could not be read (cell size 0, corner (0, 0)) is neither the
// base nor a corner, and is named once; the next grid with cells is the base.
TEST_F(StartupSteps, GridsWithoutCellsAreLeftOutOfBaseAndOrigin) {
    GridLayer unread;
    unread.path = "bad.tif";
    gridLayers.push_back(unread);
    GridLayer noArray = makeGrid(0, 0, -50, -50, 3, -9999, {});
    noArray.path = "empty.tif";
    gridLayers.push_back(noArray);
    gridLayers.push_back(makeGrid(2, 2, 500, 900, 2, -9999, {1, 1, 1, 1}));
    gridLayers.push_back(makeGrid(1, 1, 400, 950, 7, -9999, {1}));

    testing::internal::CaptureStdout();
    computeSceneOrigin();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "grid bad.tif holds no cells: left out of the scene origin\n"
              "grid empty.tif holds no cells: left out of the scene origin\n");
    EXPECT_EQ(sceneOriginX, 400);
    EXPECT_EQ(sceneOriginY, 900);
    EXPECT_EQ(baseCellSize, 2);
    EXPECT_EQ(baseGridIndex, 2);

    // Leaves the two cell-less grids, so the scene should look as empty as one with no layers at
    // all.
    gridLayers.erase(gridLayers.begin() + 2, gridLayers.end());  // only grids without cells
    testing::internal::CaptureStdout();
    computeSceneOrigin();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sceneOriginX, DBL_MAX);
    EXPECT_EQ(baseCellSize, 0);
    EXPECT_EQ(baseGridIndex, -1);
}

TEST_F(StartupSteps, CameraFromPositionOrDefault) {
    sceneOriginX = 1000;
    sceneOriginY = 2000;
    // 1250.5 - 1000 = 250.5 and 2100 - 2000 = 100.
    EXPECT_TRUE(placeCamera(1250.5, 2100));
    EXPECT_EQ(cameraX, 250.5);
    EXPECT_EQ(cameraY, 100);

    // An x or y of exactly -1 counts as no position.
    for (auto [x, y] : {std::pair{-1.0, 5.0}, std::pair{5.0, -1.0}}) {
        EXPECT_FALSE(placeCamera(x, y));
        // The failed call overwrites the earlier placement with the default (100, 100, 100).
        EXPECT_EQ(cameraX, 100);
        EXPECT_EQ(cameraY, 100);
        EXPECT_EQ(cameraZ, 100);
    }
}

TEST_F(StartupSteps, ActiveLayerPrefersGridThenMeshThenVector) {
    // Kinds are added from lowest to highest priority, so each new kind must take over from the
    // one before.
    chooseActiveLayer();
    EXPECT_EQ(activeLayerKind, kindNone);
    EXPECT_EQ(activeLayerIndex, -1);
    vectorLayers.resize(2);
    chooseActiveLayer();
    EXPECT_EQ(activeLayerKind, kindVector);
    meshLayers.resize(1);
    chooseActiveLayer();
    EXPECT_EQ(activeLayerKind, kindMesh);
    gridLayers.resize(3);
    chooseActiveLayer();
    EXPECT_EQ(activeLayerKind, kindGrid);
    EXPECT_EQ(activeLayerIndex, 0);
}
