// The mesh result record's own builders: faces split into triangles, values
// moved between nodes and faces.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/mesh_result.h"

namespace {

// One test face layout: node coordinates as (x, y) pairs, and each face as a list of node indices.
struct SplitCase {
    const char* name;
    std::vector<std::pair<double, double>> nodes;
    std::vector<std::vector<int32_t>> faces;
    bool oneCornerCount = false;  // as a reader keeps faces all of one size: no list of starts
};

// gtest prints a case's name in failure messages and test names instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

// Builds flat faceNodes, with faceStart holding the end offset of each face: faces {0,1,2} and
// {1,4,2} give faceStart {3, 6}. With oneCornerCount set, the list is dropped and the first face's
// size applies to all faces, so such cases must use faces of one size.
MeshResult meshOf(const SplitCase& c) {
    MeshResult mesh;
    for (auto [x, y] : c.nodes) {
        mesh.nodeX.push_back(x);
        mesh.nodeY.push_back(y);
    }
    for (const auto& face : c.faces) {
        mesh.faceNodes.insert(mesh.faceNodes.end(), face.begin(), face.end());
        mesh.faceStart.push_back(static_cast<int64_t>(mesh.faceNodes.size()));
    }
    if (c.oneCornerCount) {
        mesh.faceStart.clear();
        mesh.cornersPerFace = static_cast<int32_t>(c.faces[0].size());
    }
    return mesh;
}

// Shoelace sum: it is positive for counterclockwise corners. The square 0,1,2,3 of kSquareAndMore
// gives 100.
double signedArea(const MeshResult& mesh, const std::vector<int32_t>& corners) {
    double area = 0;
    for (size_t k = 0; k < corners.size(); ++k) {
        const int32_t a = corners[k], b = corners[(k + 1) % corners.size()];
        area += mesh.nodeX[a] * mesh.nodeY[b] - mesh.nodeX[b] * mesh.nodeY[a];
    }
    return area / 2;
}

double length(const MeshResult& mesh, int32_t a, int32_t b) {
    return std::hypot(mesh.nodeX[a] - mesh.nodeX[b], mesh.nodeY[a] - mesh.nodeY[b]);
}

class MeshFaceSplit : public testing::TestWithParam<SplitCase> {};

// Each face becomes n - 2 triangles of its own turning sense that cover it
// exactly; a quad's two triangles share its shorter diagonal.
TEST_P(MeshFaceSplit, TrianglesCoverEachFaceAndQuadsShareTheShorterDiagonal) {
    const SplitCase& c = GetParam();
    MeshResult mesh = meshOf(c);
    splitMeshFaces(mesh);
    ASSERT_EQ(meshFaceCount(mesh), static_cast<int64_t>(c.faces.size()));
    // triangleFace is checked for size only when the faces were not already triangles.
    if (!mesh.facesAreTriangles) {
        ASSERT_EQ(mesh.triangles.size(), mesh.triangleFace.size());
    }
    std::map<int32_t, std::vector<std::array<int32_t, 3>>> byFace;
    for (int64_t t = 0; t < meshTriangleCount(mesh); ++t)
        byFace[meshTriangleFace(mesh, t)].push_back(meshTriangle(mesh, t));
    for (size_t f = 0; f < c.faces.size(); ++f) {
        const auto& face = c.faces[f];
        const auto& triangles = byFace[static_cast<int32_t>(f)];
        // A face of n corners gives n - 2 triangles and an empty face gives none. The face after
        // an empty one must still carry its own index.
        ASSERT_EQ(triangles.size(), face.size() >= 3 ? face.size() - 2 : 0) << "face " << f;
        double covered = 0;
        for (const auto& t : triangles) {
            const double area = signedArea(mesh, {t[0], t[1], t[2]});
            // A positive product means the triangle turns the same way as its face, which also
            // holds for ClockwiseQuad.
            EXPECT_GT(area * signedArea(mesh, face), 0) << "face " << f << " triangle turned over";
            covered += area;
        }
        if (face.size() >= 3) {
            // The signed areas add up to the face's area, so the triangles leave no gap and do not
            // overlap.
            EXPECT_NEAR(covered, signedArea(mesh, face), 1e-9) << "face " << f;
        }
        if (face.size() != 4) continue;
        // Edges are counted without direction; only the diagonal lies in both triangles, so it
        // alone counts 2.
        std::map<std::pair<int32_t, int32_t>, int> edges;
        for (const auto& t : triangles)
            for (int k = 0; k < 3; ++k) ++edges[std::minmax(t[k], t[(k + 1) % 3])];
        std::pair<int32_t, int32_t> shared{-1, -1};
        for (const auto& [edge, count] : edges) {
            if (count == 2) shared = edge;
        }
        // In QuadShortDiagonalFromTheSecondNode, diagonal 0-2 is hypot(14, 14) ≈ 19.8 and diagonal
        // 1-3 is hypot(10, 10) ≈ 14.1, so the shared edge must be 1-3.
        const double shorter = std::min(length(mesh, face[0], face[2]), length(mesh, face[1], face[3]));
        EXPECT_DOUBLE_EQ(length(mesh, shared.first, shared.second), shorter) << "face " << f;
    }
}

// The unit square plus node 4 to its right and node 5 below it, for the triangles that border the
// square.
const std::vector<std::pair<double, double>> kSquareAndMore = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 5}, {5, -8}};

INSTANTIATE_TEST_SUITE_P(
    Faces, MeshFaceSplit,
    testing::Values(
        SplitCase{"Triangle", kSquareAndMore, {{0, 1, 2}}},
        SplitCase{"TrianglesOnlyAreTheirFaces", kSquareAndMore, {{0, 1, 2}, {1, 4, 2}, {0, 5, 1}}},
        SplitCase{"QuadShortDiagonalFromTheFirstNode", {{0, 0}, {10, -2}, {4, 4}, {-2, 10}}, {{0, 1, 2, 3}}},
        SplitCase{"QuadShortDiagonalFromTheSecondNode", {{0, 0}, {10, 0}, {14, 14}, {0, 10}}, {{0, 1, 2, 3}}},
        SplitCase{"ClockwiseQuad", {{0, 0}, {0, 10}, {14, 14}, {10, 0}}, {{0, 1, 2, 3}}},
        SplitCase{"MixedTrianglesAndQuads", kSquareAndMore, {{0, 1, 2, 3}, {1, 4, 2}, {0, 5, 1}}},
        SplitCase{"TrianglesOfOneCornerCount", kSquareAndMore, {{0, 1, 2}, {1, 4, 2}, {0, 5, 1}}, true},
        SplitCase{"QuadsOfOneCornerCount", kSquareAndMore, {{0, 1, 2, 3}, {0, 5, 4, 2}}, true},
        SplitCase{"Pentagon", kSquareAndMore, {{0, 5, 1, 4, 2}}},
        SplitCase{"FaceWithoutCornersStaysInStep", kSquareAndMore, {{0, 1, 2}, {}, {1, 4, 2}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(MeshValueMeans, NodesToFacesAndBackSkipNaNFaces) {
    MeshResult mesh = meshOf({"", kSquareAndMore, {{0, 1, 2, 3}, {1, 4, 2}, {0, 5, 1}}});
    // Node 5's NaN makes face 2 (nodes 0, 5, 1) NaN. Node means then skip face 2: node 0 lies in
    // faces 0 and 2, so it takes face 0's value alone.
    const std::vector<float> node = {1, 2, 3, 4, 5, NAN};
    const std::vector<float> face = meshFaceMeans(mesh, node);
    ASSERT_EQ(face.size(), 3u);
    EXPECT_FLOAT_EQ(face[0], (1 + 2 + 3 + 4) / 4.0f);
    EXPECT_FLOAT_EQ(face[1], (2 + 5 + 3) / 3.0f);
    EXPECT_TRUE(std::isnan(face[2]));
    const std::vector<float> back = meshNodeMeans(mesh, face);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_FLOAT_EQ(back[0], face[0]);                    // face 2 has no value
    EXPECT_FLOAT_EQ(back[1], (face[0] + face[1]) / 2);  // faces 0 and 1
    EXPECT_FLOAT_EQ(back[4], face[1]);
    EXPECT_TRUE(std::isnan(back[5]));  // only in face 2
}

}  // namespace
