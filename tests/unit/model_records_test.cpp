#include <gtest/gtest.h>

#include "model/layers.h"
#include "model/context.h"

TEST(LayerRecords, FreshRecordsHaveTheirDefaults) {
    GridLayer grid;
    EXPECT_EQ(grid.displayMode, 1);
    EXPECT_TRUE(grid.showPoints);
    EXPECT_FALSE(grid.showRowLines || grid.showColumnLines || grid.showTriangles || grid.showQuads);
    EXPECT_EQ(grid.vertexCount + grid.triangleIndexCount + grid.quadIndexCount, 0);
    EXPECT_EQ(grid.vertexBuffer | grid.colorBuffer | grid.normalBuffer | grid.rowLineIndexBuffer |
                  grid.columnLineIndexBuffer | grid.triangleIndexBuffer | grid.quadIndexBuffer,
              0u);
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

TEST(LayerRecords, CopiesShareRasterArraysButNotLists) {
    GridLayer source;
    source.width = 2;
    source.height = 1;
    source.values = FloatArray(new float[2]{1, 2});
    source.rowLineLengths = {2};
    source.vertexBuffer = 7;
    {
        GridLayer copy = source;
        source.values[1] = 5;
        EXPECT_EQ(copy.values[1], 5);  // write through the source is seen
        copy.rowLineLengths.push_back(3);
        EXPECT_EQ(source.rowLineLengths.size(), 1u);  // lists are deep copies
        EXPECT_EQ(copy.vertexBuffer, 7u);
    }
    // The copy is gone; the array stays valid for the source.
    EXPECT_EQ(source.values[0], 1);
    EXPECT_EQ(source.values[1], 5);
}

TEST(LayerRecords, RemoveLastOfEmptyListDoesNothing) {
    std::vector<GridLayer> grids;
    removeLast(grids);
    EXPECT_TRUE(grids.empty());
    grids.push_back(GridLayer{});
    grids.push_back(GridLayer{});
    removeLast(grids);
    EXPECT_EQ(grids.size(), 1u);
}
