/*
 * Tests the plain layer records: the default field values of fresh grid, mesh, vector and TIF
 * source records; a GridLayer move that takes its shared raster array, its line lists and its GL
 * names; and removeLast on an empty list and a list of two.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/layers.h"
#include "model/context.h"

TEST(LayerRecords, FreshRecordsHaveTheirDefaults) {
    GridLayer grid;
    EXPECT_EQ(grid.displayMode, 1);
    EXPECT_TRUE(grid.showPoints);
    EXPECT_FALSE(grid.showRowLines || grid.showColumnLines || grid.showTriangles || grid.showQuads);
    EXPECT_EQ(grid.vertexCount + grid.triangleIndexCount + grid.quadIndexCount, 0);
    // An empty GL holder tests false, so no fresh record holds any GL name.
    EXPECT_FALSE(grid.vertexBuffer || grid.colorBuffer || grid.normalBuffer || grid.rowLineIndexBuffer ||
                 grid.columnLineIndexBuffer || grid.triangleIndexBuffer || grid.quadIndexBuffer ||
                 grid.rampCoordinateBuffer || grid.rampTexture);
    EXPECT_TRUE(grid.rowLineLengths.empty() && grid.columnLineLengths.empty());
    EXPECT_FALSE(grid.values);
    EXPECT_EQ(grid.width, 0);
    EXPECT_EQ(grid.height, 0);

    MeshLayer mesh;
    EXPECT_EQ(mesh.displayMode, 1);
    EXPECT_TRUE(mesh.showWireframe);
    EXPECT_FALSE(mesh.showPoints || mesh.showSurface);

    VectorLayer vector;
    EXPECT_EQ(vector.displayMode, 1);
    EXPECT_TRUE(vector.showPoints);
    EXPECT_FALSE(vector.showLines || vector.hasLines || vector.hasPoints);

    TifDirSource source;
    EXPECT_FALSE(source.add);
    EXPECT_DOUBLE_EQ(source.threshold, 0.01);
}

TEST(LayerRecords, AMoveTakesArraysListsAndGLObjects) {
    GridLayer source;
    source.width = 2;
    source.height = 1;
    // Two values fill the 2 × 1 raster.
    source.values = FloatArray(new float[2]{1, 2});
    // Copying a FloatArray shares its storage, which is why moved.values compares equal to shared
    // afterwards.
    FloatArray shared = source.values;
    source.rowLineLengths = {2};
    source.vertexBuffer = GLBuffer(7);
    GridLayer moved = std::move(source);
    EXPECT_EQ(moved.values, shared);
    EXPECT_EQ(moved.rowLineLengths, std::vector<int32_t>{2});
    EXPECT_EQ(moved.vertexBuffer.name(), 7u);
    EXPECT_FALSE(source.vertexBuffer);  // one holder of the name
    // The raster array stays shared with whoever else holds it.
    shared[1] = 5;
    EXPECT_EQ(moved.values[1], 5);
}

TEST(LayerRecords, RemoveLastOfEmptyListDoesNothing) {
    std::vector<GridLayer> grids;
    // Removing from an empty list leaves it empty rather than failing; with two records it removes
    // one.
    removeLast(grids);
    EXPECT_TRUE(grids.empty());
    grids.push_back(GridLayer{});
    grids.push_back(GridLayer{});
    removeLast(grids);
    EXPECT_EQ(grids.size(), 1u);
}
