#include <cfloat>

#include <gtest/gtest.h>

#include "app/scene_state.h"
#include "app/startup_steps.h"

class StartupSteps : public testing::Test {
protected:
    void SetUp() override { resetSceneState(); }
    void TearDown() override { resetSceneState(); }
};

TEST_F(StartupSteps, OriginIsTheSmallestCornerOverAllLayers) {
    GridLayer grid;
    grid.xll = 500;
    grid.yll = 900;
    grid.cellSize = 2;
    gridLayers.push_back(grid);
    GridLayer second;
    second.xll = 100;
    second.yll = 950;
    second.cellSize = 7;
    gridLayers.push_back(second);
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

    computeSceneOrigin();
    EXPECT_EQ(sceneOriginX, 100);
    EXPECT_EQ(sceneOriginY, 700);
    EXPECT_EQ(baseCellSize, 2);  // the first grid's
    EXPECT_EQ(baseGridIndex, 0);
}

TEST_F(StartupSteps, EmptySceneKeepsTheLargestDouble) {
    computeSceneOrigin();
    EXPECT_EQ(sceneOriginX, DBL_MAX);
    EXPECT_EQ(sceneOriginY, DBL_MAX);
    EXPECT_EQ(baseCellSize, 0);
    EXPECT_EQ(baseGridIndex, -1);
}

TEST_F(StartupSteps, CameraFromPositionOrDefault) {
    sceneOriginX = 1000;
    sceneOriginY = 2000;
    EXPECT_TRUE(placeCamera(1250.5, 2100));
    EXPECT_EQ(cameraX, 250.5);
    EXPECT_EQ(cameraY, 100);

    // An x or y of exactly -1 counts as no position.
    for (auto [x, y] : {std::pair{-1.0, 5.0}, std::pair{5.0, -1.0}}) {
        EXPECT_FALSE(placeCamera(x, y));
        EXPECT_EQ(cameraX, 100);
        EXPECT_EQ(cameraY, 100);
        EXPECT_EQ(cameraZ, 100);
    }
}

TEST_F(StartupSteps, ActiveLayerPrefersGridThenMeshThenVector) {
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
