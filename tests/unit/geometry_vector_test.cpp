/*
 * Checks computeVectorGeometry, which flattens a layer's points or polylines into x, y, z floats.
 * x and y are taken relative to the given origin, and each vertex gets one colour triple from the
 * layer colour. Polylines alone add a running index list and one length per polyline. The reported
 * vertex count is the number of vertices in the lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/vector_geometry.h"

namespace {

VectorLayer makeLayer() {
    VectorLayer layer;
    layer.color = {0.0f, 1.0f, 0.5f};
    return layer;
}

}  // namespace

TEST(VectorGeometry, PolylinesAreNumberedInOrderWithOneLengthEach) {
    VectorLayer layer = makeLayer();
    layer.hasLines = true;
    // Three polylines of 3, 0 and 2 vertices.
    layer.lines = {{{10, 20, 1}, {11, 20, 2}, {12, 21, 3}}, {}, {{13, 22, 4}, {14, 23, 5}}};
    layer.vertexCount = 5;
    const VectorGeometry g = computeVectorGeometry(layer, 10, 20);
    ASSERT_FALSE(g.failed);
    EXPECT_EQ(g.vertexCount, 5);
    // The origin 10, 20 is subtracted from x and y; z passes unchanged.
    EXPECT_EQ(g.positions, (std::vector<float>{0, 0, 1, 1, 0, 2, 2, 1, 3, 3, 2, 4, 4, 3, 5}));
    // Indices run on across polylines, so the third polyline starts at index 3.
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // The empty polyline keeps its place with a length of 0.
    EXPECT_EQ(g.lineLengths, (std::vector<int32_t>{3, 0, 2}));
    ASSERT_EQ(g.colors.size(), 15u);
    for (size_t k = 0; k < 15; k += 3)
        EXPECT_EQ(std::vector<float>(g.colors.begin() + k, g.colors.begin() + k + 3),
                  (std::vector<float>{0.0f, 1.0f, 0.5f}));
}

TEST(VectorGeometry, PointsHaveVerticesButNoIndices) {
    VectorLayer layer = makeLayer();
    layer.hasPoints = true;
    layer.points = {{5, 6, 7}, {8, 9, 10}};
    layer.vertexCount = 2;
    // Origin 0, 0 leaves the coordinates unchanged.
    const VectorGeometry g = computeVectorGeometry(layer, 0, 0);
    EXPECT_EQ(g.vertexCount, 2);
    EXPECT_EQ(g.positions, (std::vector<float>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(g.colors.size(), 6u);
    EXPECT_TRUE(g.indices.empty());
    EXPECT_TRUE(g.lineLengths.empty());
}

TEST(VectorGeometry, LayerWithoutPointsOrLinesBuildsNothing) {
    // Polygon features: the reader sets neither flag.
    VectorLayer layer = makeLayer();
    const VectorGeometry g = computeVectorGeometry(layer, 0, 0);
    EXPECT_FALSE(g.failed);
    EXPECT_EQ(g.vertexCount, 0);
    EXPECT_TRUE(g.positions.empty() && g.colors.empty() && g.indices.empty() &&
                g.lineLengths.empty());
}

TEST(VectorGeometry, CountComesFromTheListsNotAStaleVertexCount) {
    VectorLayer layer = makeLayer();
    layer.hasPoints = true;
    layer.points = {{1, 2, 3}};
    // The layer claims 4 vertices but holds a single point.
    layer.vertexCount = 4;
    const VectorGeometry g = computeVectorGeometry(layer, 0, 0);
    EXPECT_EQ(g.vertexCount, 1);
    EXPECT_EQ(g.positions.size(), 3u);
}

TEST(VectorGeometry, FarFromOriginIsReducedInDouble) {
    VectorLayer layer = makeLayer();
    layer.hasPoints = true;
    // Floats near 4100000 are 0.25 apart, so subtracting after a cast to float could not give 0.7
    // within 1e-5; the origin must come off first.
    layer.points = {{500000.3, 4100000.7, 120.25}};
    const VectorGeometry g = computeVectorGeometry(layer, 500000, 4100000);
    EXPECT_NEAR(g.positions[0], 0.3f, 1e-5);
    EXPECT_NEAR(g.positions[1], 0.7f, 1e-5);
    EXPECT_EQ(g.positions[2], 120.25f);
}
