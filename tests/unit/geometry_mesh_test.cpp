/*
 * Tests for computeMeshGeometry, which turns a mesh layer's nodes and triangles into flat vertex
 * arrays with the origin subtracted. Each test builds a layer with makeMesh and runs it through
 * compute, so that both the geometry and any messages printed on the way can be checked. The cases
 * cover shared corners, winding, vertical and degenerate triangles, bad corner indices,
 * coordinates far from the origin, and a mesh with no triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/mesh_geometry.h"
#include "tests/support/message_capture.h"

namespace {

// The name shows up in the skipped-triangle message, and every vertex colour is expected to equal
// this colour.
MeshLayer makeMesh(const std::vector<MeshNode>& nodes, const std::vector<MeshTriangle>& triangles) {
    MeshLayer mesh;
    mesh.name = "hills";
    mesh.color = {0.5f, 0.25f, 1.0f};
    mesh.nodes = nodes;
    mesh.triangles = triangles;
    return mesh;
}

// The caller must keep first + count within v; nothing here checks that.
std::vector<float> slice(const std::vector<float>& v, size_t first, size_t count) {
    return std::vector<float>(v.begin() + first, v.begin() + first + count);
}

// Computes with captured output.
MeshGeometry compute(const MeshLayer& mesh, std::string& output, double originX = 0,
                     double originY = 0) {
    // Output is read before the capture goes out of scope, so it holds only what
    // computeMeshGeometry printed.
    MessageCapture messages;
    MeshGeometry g = computeMeshGeometry(mesh, originX, originY);
    output = messages.text();
    return g;
}

}  // namespace

TEST(MeshGeometry, EachTriangleGetsItsOwnCornersColoursAndIndices) {
    const MeshLayer mesh = makeMesh({{10, 20, 1, 0}, {12, 20, 2, 0}, {10, 23, 3, 0}, {12, 23, 4, 0}},
                                    {{{0, 1, 2}}, {{1, 3, 2}}});
    std::string output;
    const MeshGeometry g = compute(mesh, output, 10, 20);
    EXPECT_EQ(output, "");
    EXPECT_EQ(g.triangleCount, 2);
    // Corners are not shared: two triangles give six vertices and indices 0..5. Each vertex is its
    // node minus the origin (10, 20), so node 1 at (12, 20, 2) becomes (2, 0, 2).
    EXPECT_EQ(g.positions, (std::vector<float>{0, 0, 1, 2, 0, 2, 0, 3, 3,  //
                                               2, 0, 2, 2, 3, 4, 0, 3, 3}));
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(g.colors.size(), 18u);
    for (size_t v = 0; v < 6; ++v)
        EXPECT_EQ(slice(g.colors, 3 * v, 3), (std::vector<float>{0.5f, 0.25f, 1.0f}));
    // One face normal, repeated on the triangle's three corners.
    ASSERT_EQ(g.normals.size(), 18u);
    for (size_t v = 0; v < 3; ++v) EXPECT_EQ(slice(g.normals, 3 * v, 3), slice(g.normals, 0, 3));
}

TEST(MeshGeometry, WindingDoesNotChangeTheUpwardNormal) {
    // A sloped triangle, counter-clockwise and clockwise seen from above.
    const std::vector<MeshNode> nodes = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 0}};
    std::string ccwOutput, cwOutput;
    const MeshGeometry ccw = compute(makeMesh(nodes, {{{0, 1, 2}}}), ccwOutput);
    // For the counter-clockwise winding the edges (1,0,1) and (0,1,0) cross to (-1,0,1), which
    // normalises to (-r, 0, r). The clockwise copy prints a warning but is expected to end with
    // the same upward normal.
    const MeshGeometry cw = compute(makeMesh(nodes, {{{0, 2, 1}}}), cwOutput);
    EXPECT_EQ(ccwOutput, "");
    EXPECT_EQ(cwOutput, "negative z!\n");
    const float r = 1.0f / std::sqrt(2.0f);
    for (const MeshGeometry* g : {&ccw, &cw}) {
        EXPECT_FLOAT_EQ(g->normals[0], -r);
        EXPECT_FLOAT_EQ(g->normals[1], 0.0f);
        EXPECT_FLOAT_EQ(g->normals[2], r);
    }
}

TEST(MeshGeometry, VerticalTriangleKeepsItsHorizontalNormal) {
    std::string output;
    const MeshGeometry g =
        compute(makeMesh({{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}, {{{0, 1, 2}}}), output);
    EXPECT_EQ(output, "");
    // The edges (1,0,0) and (0,0,1) cross to (0,-1,0). Its z is zero, not negative, so nothing is
    // printed and the normal stays horizontal.
    EXPECT_EQ(slice(g.normals, 0, 3), (std::vector<float>{0, -1, 0}));
}

TEST(MeshGeometry, DegenerateTriangleGetsAnUpwardNormal) {
    std::string output;
    const MeshGeometry g = compute(
        makeMesh({{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}}, {{{0, 1, 2}}, {{1, 1, 1}}}), output);
    EXPECT_EQ(output, "");
    EXPECT_EQ(g.triangleCount, 2);
    EXPECT_EQ(g.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(MeshGeometry, TrianglesWithInvalidCornersAreLeftOutAndCountedOnce) {
    const MeshLayer mesh = makeMesh({{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},
                                    {{{0, 1, 3}}, {{0, 1, 2}}, {{-1, 1, 2}}, {{2, 1, 0}}});
    std::string output;
    const MeshGeometry g = compute(mesh, output);
    // The kept clockwise triangle still reports its flip.
    EXPECT_EQ(output, "mesh hills: 2 triangles with invalid corners skipped\nnegative z!\n");
    EXPECT_EQ(g.triangleCount, 2);
    EXPECT_EQ(g.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0,  //
                                               0, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(g.normals.size(), 18u);
    EXPECT_EQ(g.colors.size(), 18u);
}

TEST(MeshGeometry, FarFromOriginIsReducedInDouble) {
    // UTM-sized nodes a tenth of a unit apart: single precision alone cannot tell them apart.
    const double x = 500000.1, y = 4100000.2;
    const MeshLayer mesh =
        makeMesh({{x, y, 50, 0}, {x + 0.1, y, 50.1, 0}, {x, y + 0.1, 50, 0}}, {{{0, 1, 2}}});
    std::string output;
    // After the origin is removed, x 500000.1 becomes 0.1, the second node's x becomes 0.2, and
    // the third node's y becomes 0.3.
    const MeshGeometry g = compute(mesh, output, 500000, 4100000);
    EXPECT_EQ(output, "");
    EXPECT_NEAR(g.positions[0], 0.1f, 1e-5);
    EXPECT_NEAR(g.positions[1], 0.2f, 1e-5);
    EXPECT_NEAR(g.positions[3], 0.2f, 1e-5);
    EXPECT_NEAR(g.positions[7], 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(g.positions[5], 50.1f);
    // 45 degree slope along x.
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(g.normals[0], -r, 1e-4);
    EXPECT_NEAR(g.normals[1], 0.0f, 1e-4);
    EXPECT_NEAR(g.normals[2], r, 1e-4);
}

TEST(MeshGeometry, EmptyMeshBuildsNothingSilently) {
    std::string output;
    // One node and no triangles: no error, no output and empty arrays.
    const MeshGeometry g = compute(makeMesh({{0, 0, 0, 0}}, {}), output);
    EXPECT_EQ(output, "");
    EXPECT_FALSE(g.failed);
    EXPECT_EQ(g.triangleCount, 0);
    EXPECT_TRUE(g.positions.empty() && g.colors.empty() && g.normals.empty() && g.indices.empty());
}
