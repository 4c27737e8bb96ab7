/*
 * Checks gridWindow, which maps a world-coordinate window onto half-open node index ranges of a
 * raster. It also checks computeGridGeometry, which turns the nodes in that window into vertex
 * positions relative to an origin, per-vertex colours and normals, and optional line-run, triangle
 * and quad index sets. Holes, whether no-data or NaN, drop their vertex and split runs and cells.
 * The banded build is compared bit for bit with referenceGrid, a one-thread build from gridWindow
 * and gridGeometryReference. A memory cap set with capAvailableMemory either cuts the window or
 * leaves it empty, and the one-line message is read back through MessageCapture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/grid_geometry.h"
#include "model/memory_limits.h"
#include "tests/support/grid_reference.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr double kNoData = -9999.0;
// Cells holding kHole, the no-data value as a float, are holes whose node yields no vertex.
const float kHole = static_cast<float>(kNoData);
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A window that holds every node of grid: its corner one cell inside the
// lower-left node, its side one cell per node.
GridGeometry computeAll(const GridLayer& grid, bool lines = true, bool triangles = true,
                        bool quads = true, double originX = 0, double originY = 0) {
    // In FullThreeByThree, xll 100 and cell 10 give a corner at 110 and a 30-wide window, so all
    // three columns are taken and the centre is 125.
    const double x0 = grid.xll + grid.cellSize, y0 = grid.yll + grid.cellSize;
    return computeGridGeometry(grid, x0, y0, grid.width * grid.cellSize,
                               grid.height * grid.cellSize, lines, triangles, quads, originX,
                               originY);
}

std::vector<float> normalOf(const GridGeometry& g, int k) {
    return {g.normals[3 * k], g.normals[3 * k + 1], g.normals[3 * k + 2]};
}

// The build, step by step as the viewer defines it, on one thread: the oracle
// for the banded build.
GridGeometry referenceGrid(const GridLayer& grid, double x0, double y0, double extentX,
                           double extentY, bool lines, bool triangles, bool quads, double originX,
                           double originY) {
    // The centre is set from the window asked for, not the clamped one, as computeGridGeometry
    // reports it.
    const GridWindow w = gridWindow(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, x0,
                                    y0, extentX, extentY);
    GridGeometry g = gridGeometryReference(grid, w, lines, triangles, quads, originX, originY);
    g.centreX = x0 + extentX * 0.5;
    g.centreY = y0 + extentY * 0.5;
    return g;
}

// Bitwise equality, reporting the first difference.
template <class T>
void expectSameBits(const std::vector<T>& actual, const std::vector<T>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        // memcmp compares bits, so two equal NaNs match and 0 and -0 differ, unlike ==.
        if (std::memcmp(&actual[i], &expected[i], sizeof(T)) != 0) {
            ADD_FAILURE() << what << " differs first at " << i << ": " << actual[i] << " vs "
                          << expected[i];
            return;
        }
    }
}

void expectSameGeometry(const GridGeometry& actual, const GridGeometry& expected) {
    EXPECT_EQ(actual.empty, expected.empty);
    EXPECT_FALSE(actual.failed);
    EXPECT_EQ(actual.vertexCount, expected.vertexCount);
    EXPECT_EQ(actual.maxZ, expected.maxZ);
    EXPECT_EQ(actual.centreX, expected.centreX);
    EXPECT_EQ(actual.centreY, expected.centreY);
    expectSameBits(actual.positions, expected.positions, "positions");
    expectSameBits(actual.colors, expected.colors, "colors");
    expectSameBits(actual.normals, expected.normals, "normals");
    expectSameBits(actual.rowLineIndices, expected.rowLineIndices, "row indices");
    expectSameBits(actual.rowLineLengths, expected.rowLineLengths, "row lengths");
    expectSameBits(actual.columnLineIndices, expected.columnLineIndices, "column indices");
    expectSameBits(actual.columnLineLengths, expected.columnLineLengths, "column lengths");
    expectSameBits(actual.triangleIndices, expected.triangleIndices, "triangles");
    expectSameBits(actual.quadIndices, expected.quadIndices, "quads");
}

}  // namespace

// The cases fit node i being taken when xll + (i + 1) * cellSize lies in [x0, x0 + extentX). For
// "inside", 12..16 takes i = 0 and 1, so i0 is 0 and i1 is 2. Bad numbers give clamped ranges, not
// failures: NaN anywhere gives all zeros, and an infinite or huge extent gives the whole raster. A
// zero cell size gives an empty range at the far corner.
TEST(GridWindow, ClampsToTheRasterAndSurvivesBadNumbers) {
    // 4 columns, 3 rows, nodes at x = 10, 12, 14, 16 and y = 20, 22, 24.
    struct Case {
        const char* what;
        double x0, y0, extentX, extentY, cellSize;
        GridWindow expected;
    };
    const Case cases[] = {
        {"inside", 12, 22, 4, 4, 2, {0, 2, 0, 2}},
        {"overlapping lower left", 0, 0, 20, 25, 2, {0, 4, 0, 2}},
        {"overlapping upper right", 14, 24, 100, 100, 2, {1, 4, 1, 3}},
        {"beside the grid", 1000, 22, 4, 4, 2, {4, 4, 0, 2}},
        {"below the grid", 12, -1000, 4, 4, 2, {0, 2, 0, 0}},
        {"NaN corner", kNaN, kNaN, 4, 4, 2, {0, 0, 0, 0}},
        {"NaN extent", 12, 22, kNaN, kNaN, 2, {0, 0, 0, 0}},
        {"infinite extent", 12, 22, kInf, kInf, 2, {0, 4, 0, 3}},
        {"minus infinite corner", -kInf, -kInf, 4, 4, 2, {0, 0, 0, 0}},
        {"huge numbers", -1e300, -1e300, 1e308, 1e308, 2, {0, 4, 0, 3}},
        {"zero cell size", 12, 22, 4, 4, 0, {4, 4, 3, 3}},
        {"NaN cell size", 12, 22, 4, 4, kNaN, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const GridWindow w = gridWindow(4, 3, 10, 20, c.cellSize, c.x0, c.y0, c.extentX, c.extentY);
        EXPECT_EQ(w.i0, c.expected.i0) << c.what;
        EXPECT_EQ(w.i1, c.expected.i1) << c.what;
        EXPECT_EQ(w.j0, c.expected.j0) << c.what;
        EXPECT_EQ(w.j1, c.expected.j1) << c.what;
    }
    // Negative raster sizes give empty ranges.
    const GridWindow negative = gridWindow(-5, -5, 0, 0, 1, -10, -10, 100, 100);
    EXPECT_EQ(negative.i1, 0);
    EXPECT_EQ(negative.j1, 0);
}

// A position is xll + i * cellSize less originX, likewise for y, with the cell value as z: node 0
// sits at 100 - 90 = 10 and 200 - 150 = 50. Vertices run row by row from the south, each coloured
// with grid.color.
TEST(GridGeometry, FullThreeByThree) {
    GridLayer grid = makeGrid(3, 3, 100, 200, 10, kNoData, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    grid.color = {0.25f, 0.5f, 1.0f};
    const GridGeometry g = computeAll(grid, true, true, true, 90, 150);
    ASSERT_FALSE(g.empty || g.failed);
    EXPECT_EQ(g.vertexCount, 9);
    EXPECT_FLOAT_EQ(g.maxZ, 9.0f);
    EXPECT_EQ(g.positions, (std::vector<float>{10, 50, 1, 20, 50, 2, 30, 50, 3,  //
                                               10, 60, 4, 20, 60, 5, 30, 60, 6,  //
                                               10, 70, 7, 20, 70, 8, 30, 70, 9}));
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(std::vector<float>(g.colors.begin() + 3 * k, g.colors.begin() + 3 * k + 3),
                  (std::vector<float>{0.25f, 0.5f, 1.0f}));
    // Without holes each row is one run of 3, and each column is one run of 3 walking up it.
    EXPECT_EQ(g.rowLineIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(g.rowLineLengths, (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(g.columnLineIndices, (std::vector<uint32_t>{0, 3, 6, 1, 4, 7, 2, 5, 8}));
    EXPECT_EQ(g.columnLineLengths, (std::vector<int32_t>{3, 3, 3}));
    // Cells column by column, south to north; corners counter-clockwise from the south-west.
    EXPECT_EQ(g.triangleIndices, (std::vector<uint32_t>{0, 1, 4, 4, 3, 0,  //
                                                        3, 4, 7, 7, 6, 3,  //
                                                        1, 2, 5, 5, 4, 1,  //
                                                        4, 5, 8, 8, 7, 4}));
    EXPECT_EQ(g.quadIndices, (std::vector<uint32_t>{0, 1, 4, 3, 3, 4, 7, 6, 1, 2, 5, 4, 4, 5, 8, 7}));
    // The centre is the window's, 110 + 30 / 2, not the mean of the positions.
    EXPECT_DOUBLE_EQ(g.centreX, 110 + 15);
    EXPECT_DOUBLE_EQ(g.centreY, 210 + 15);
}

// Vertices are numbered over present nodes only, so after the centre hole node 5 becomes vertex 4.
// Row 1 splits into two runs of 1. Each cell has three present corners, so it keeps one triangle
// over them and no quad: cell (0, 0) gives 0, 1, 3.
TEST(GridGeometry, SingleHoleSplitsRunsAndLeavesTrianglesOnly) {
    const GridLayer grid = makeGrid(3, 3, 0, 0, 1, kNoData, {1, 1, 1, 1, kHole, 1, 1, 1, 1});
    const GridGeometry g = computeAll(grid);
    EXPECT_EQ(g.vertexCount, 8);
    EXPECT_EQ(g.rowLineIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(g.rowLineLengths, (std::vector<int32_t>{3, 1, 1, 3}));
    EXPECT_EQ(g.columnLineIndices, (std::vector<uint32_t>{0, 3, 5, 1, 6, 2, 4, 7}));
    EXPECT_EQ(g.columnLineLengths, (std::vector<int32_t>{3, 1, 1, 3}));
    EXPECT_EQ(g.triangleIndices, (std::vector<uint32_t>{0, 1, 3, 3, 6, 5, 1, 2, 4, 4, 7, 6}));
    EXPECT_TRUE(g.quadIndices.empty());
}

// Normals cover every vertex whatever the flags. Each index set is either complete or empty; for
// example, 24 triangle indices is 4 cells times 2 triangles times 3.
TEST(GridGeometry, OnlyRequestedIndexSetsAreBuilt) {
    const GridLayer grid = makeGrid(3, 3, 0, 0, 1, kNoData, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case {
        bool lines, triangles, quads;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true},
                         Case{false, false, false}}) {
        const GridGeometry g = computeAll(grid, c.lines, c.triangles, c.quads);
        EXPECT_EQ(g.vertexCount, 9);
        EXPECT_EQ(g.normals.size(), 27u);
        EXPECT_EQ(g.rowLineIndices.size(), c.lines ? 9u : 0u);
        EXPECT_EQ(g.rowLineLengths.size(), c.lines ? 3u : 0u);
        EXPECT_EQ(g.columnLineIndices.size(), c.lines ? 9u : 0u);
        EXPECT_EQ(g.columnLineLengths.size(), c.lines ? 3u : 0u);
        EXPECT_EQ(g.triangleIndices.size(), c.triangles ? 24u : 0u);
        EXPECT_EQ(g.quadIndices.size(), c.quads ? 16u : 0u);
    }
}

// The window from 14, 24 starts at column 1 and row 1 and holds node values 5..7 and 9..11. The
// centre 14 + 50, 24 + 50 comes from the requested extent even though it was clamped.
TEST(GridGeometry, PartialWindowIsClampedToTheGrid) {
    std::vector<float> values(12);
    for (int k = 0; k < 12; ++k) values[k] = static_cast<float>(k);
    const GridLayer grid = makeGrid(4, 3, 10, 20, 2, kNoData, values);
    // From the second column and row on, reaching far beyond the north-east corner.
    const GridGeometry g = computeGridGeometry(grid, 14, 24, 100, 100, true, true, true, 0, 0);
    EXPECT_EQ(g.vertexCount, 6);
    EXPECT_EQ(g.positions, (std::vector<float>{12, 22, 5, 14, 22, 6, 16, 22, 7,  //
                                               12, 24, 9, 14, 24, 10, 16, 24, 11}));
    EXPECT_EQ(g.rowLineLengths, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(g.triangleIndices.size(), 12u);
    EXPECT_FLOAT_EQ(g.maxZ, 11.0f);
    EXPECT_DOUBLE_EQ(g.centreX, 64);
    EXPECT_DOUBLE_EQ(g.centreY, 74);
}

// A window holding no node, including one with a NaN corner, is marked empty with maxZ -1.
TEST(GridGeometry, WindowBesideTheGridIsEmpty) {
    GridLayer grid = makeGrid(3, 3, 0, 0, 1, kNoData, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (double x0 : {1000.0, -1000.0, kNaN}) {
        const GridGeometry g = computeGridGeometry(grid, x0, 0, 3, 3, true, true, true, 0, 0);
        EXPECT_TRUE(g.empty);
        EXPECT_FLOAT_EQ(g.maxZ, -1.0f);
    }
}

// The window holds nodes, but every one is a hole. The result is not empty, just without vertices
// or indices, with maxZ 0 and the centre at 1 + 5 / 2, 1 + 3 / 2.
TEST(GridGeometry, AllNoDataGivesNoVerticesButMovesTheCentre) {
    const GridLayer grid = makeGrid(3, 2, 0, 0, 1, kNoData, std::vector<float>(6, kHole));
    const GridGeometry g = computeGridGeometry(grid, 1, 1, 5, 3, true, true, true, 0, 0);
    EXPECT_FALSE(g.empty || g.failed);
    EXPECT_EQ(g.vertexCount, 0);
    EXPECT_EQ(g.maxZ, 0.0f);
    EXPECT_TRUE(g.positions.empty() && g.normals.empty() && g.rowLineLengths.empty() &&
                g.columnLineLengths.empty() && g.triangleIndices.empty() && g.quadIndices.empty());
    EXPECT_DOUBLE_EQ(g.centreX, 3.5);
    EXPECT_DOUBLE_EQ(g.centreY, 2.5);
}

// All four values are negative, yet maxZ stays at 0.
TEST(GridGeometry, HighestVertexIsNeverBelowZero) {
    const GridLayer grid = makeGrid(2, 2, 0, 0, 1, kNoData, {-5, -1, -3, -2});
    EXPECT_EQ(computeAll(grid).maxZ, 0.0f);
}

// Only column 1 is taken, so there are runs but no cells. The hole in row 2 drops that row's run,
// leaving three runs of 1, and splits the column into runs of 2 and 1.
TEST(GridGeometry, OneColumnWindowHasRunsButNoCells) {
    // Column 1 of a 3 x 4 grid, with a hole in its row 2.
    const GridLayer grid = makeGrid(3, 4, 0, 0, 1, kNoData, {1, 2, 3, 1, 2, 3, 1, kHole, 3, 1, 2, 3});
    const GridGeometry g = computeGridGeometry(grid, 1.5, 0.5, 1, 4, true, true, true, 0, 0);
    EXPECT_EQ(g.vertexCount, 3);
    EXPECT_EQ(g.rowLineLengths, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(g.columnLineIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(g.columnLineLengths, (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(g.triangleIndices.empty());
    EXPECT_TRUE(g.quadIndices.empty());
}

// A NaN cell is never drawn, whatever the no-data value: below the stacking
// threshold cells of a NaN-no-data raster become NaN, and as vertices they
// would pull a dark rim to nowhere.
TEST(GridGeometry, NaNCellsAreNeverDrawn) {
    // Three present nodes form one triangle and no quad, whether no-data is NaN or a number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (double noData : {kNaN, -9999.0, -1e10}) {
        const GridLayer grid = makeGrid(2, 2, 0, 0, 1, noData, {nan, 1, 2, 3});
        const GridGeometry g = computeAll(grid);
        EXPECT_EQ(g.vertexCount, 3) << noData;
        for (float p : g.positions) EXPECT_FALSE(std::isnan(p)) << noData;
        EXPECT_EQ(g.maxZ, 3.0f) << noData;
        EXPECT_TRUE(g.quadIndices.empty()) << noData;
        EXPECT_EQ(g.triangleIndices.size(), 3u) << noData;
    }
}

TEST(GridGeometry, LevelSurfaceNormalsPointUp) {
    const GridLayer grid = makeGrid(3, 3, 0, 0, 2, kNoData, std::vector<float>(9, 7.5f));
    const GridGeometry g = computeAll(grid);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(normalOf(g, k), (std::vector<float>{0, 0, 1})) << k;
}

TEST(GridGeometry, NormalsAverageUnitTriangleNormalsWithoutRenormalising) {
    // 3 x 2 nodes, only node (2, 0) raised by one cell.
    const GridLayer grid = makeGrid(3, 2, 0, 0, 1, kNoData, {0, 0, 1, 0, 0, 0});
    const GridGeometry g = computeAll(grid);
    const float r = 1.0f / std::sqrt(2.0f);
    // Corner (0, 0): one triangle, level.
    EXPECT_EQ(normalOf(g, 0), (std::vector<float>{0, 0, 1}));
    // Corner (2, 0): one triangle, (U - P) x (L - P) = (0, 1, -1) x (-1, 0, -1) = (-1, 1, 1).
    const float third = 1.0f / std::sqrt(3.0f);
    const std::vector<float> corner = normalOf(g, 2);
    EXPECT_FLOAT_EQ(corner[0], -third);
    EXPECT_FLOAT_EQ(corner[1], third);
    EXPECT_FLOAT_EQ(corner[2], third);
    // Node (1, 0): the sloped triangle (-1, 0, 1) / sqrt 2 and the level one, averaged.
    const std::vector<float> middle = normalOf(g, 1);
    EXPECT_FLOAT_EQ(middle[0], -r / 2);
    EXPECT_FLOAT_EQ(middle[1], 0.0f);
    EXPECT_FLOAT_EQ(middle[2], (r + 1) / 2);
    // The averaged vector is about 0.92 long, so a normal rescaled to length 1 fails here.
    EXPECT_LT(std::sqrt(middle[0] * middle[0] + middle[2] * middle[2]), 0.95f);
}

TEST(GridGeometry, IsolatedNodeHasZeroNormal) {
    // The hole leaves both nodes without any triangle, so their normals are all zero rather than
    // pointing up.
    const GridLayer grid = makeGrid(3, 1, 0, 0, 1, kNoData, {1, kHole, 2});
    const GridGeometry g = computeAll(grid);
    ASSERT_EQ(g.vertexCount, 2);
    EXPECT_EQ(g.normals, std::vector<float>(6, 0.0f));
}

TEST(GridGeometry, FarFromOriginKeepsCellPrecision) {
    // Near y 4,100,000 floats are spaced 0.25 apart, coarser than the 0.1 cell. Only positions
    // taken relative to the origin can land within 1e-5 of 0.3 and 0.4.
    const GridLayer grid = makeGrid(2, 2, 500000.3, 4100000.3, 0.1, kNoData, {1, 1, 1, 1});
    const GridGeometry g = computeAll(grid, false, false, false, 500000, 4100000);
    ASSERT_EQ(g.vertexCount, 4);
    EXPECT_NEAR(g.positions[0], 0.3f, 1e-5);
    EXPECT_NEAR(g.positions[1], 0.3f, 1e-5);
    EXPECT_NEAR(g.positions[9], 0.4f, 1e-5);
    EXPECT_NEAR(g.positions[10], 0.4f, 1e-5);
}

// 50000 x 50000 = 2.5e9 nodes exceed int32, reported as a float allocation error. 20000 x 20000 =
// 4e8 nodes fit, but 19999 x 19999 cells at 6 triangle indices each come to about 2.4e9, reported
// as an int allocation error.
TEST(GridGeometry, WindowTooLargeForInt32IsReported) {
    // The value array is never reached: the sizes are refused first.
    GridLayer huge = makeGrid(1, 1, 0, 0, 1, kNoData, {1});
    huge.width = 50000;
    huge.height = 50000;
    MessageCapture messages;
    GridGeometry g = computeGridGeometry(huge, 1, 1, 50000, 50000, true, true, true, 0, 0);
    EXPECT_EQ(messages.take(), "error in malloc 1D float");
    EXPECT_TRUE(g.failed);

    // Fewer nodes than 2^31, but more triangle indices.
    huge.width = huge.height = 20000;
    g = computeGridGeometry(huge, 1, 1, 20000, 20000, false, true, false, 0, 0);
    EXPECT_EQ(messages.take(), "error in malloc 1D int");
    EXPECT_TRUE(g.failed);
}

TEST(GridGeometry, BandedBuildMatchesTheStepByStepDefinition) {
    // Large enough for several bands; smooth slopes, scattered holes and a
    // hole-filled strip, windows both clamped and inside.
    const int width = 420, height = 310;
    std::vector<float> values(width * height);
    uint32_t seed = 7;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // A fixed-seed linear congruential step makes the raster the same on every run.
            seed = seed * 1664525u + 1013904223u;
            // About 8 in 100 nodes become holes from bits of the seed, plus columns 201..203 on
            // every row not divisible by 3.
            const bool hole = (seed >> 20) % 100 < 8 || (i > 200 && i < 204 && j % 3 != 0);
            // z mixes a sine slope across columns, a slow rise up the rows and 0..15 from the
            // seed's top four bits.
            values[j * width + i] = hole ? kHole : static_cast<float>(std::sin(i * 0.05) * 30 + j * 0.1 + (seed >> 28));
        }
    }
    GridLayer grid = makeGrid(width, height, 1000.5, 2000.25, 2.5, kNoData, values);
    grid.color = {0.1f, 0.2f, 0.3f};
    struct Window {
        double x0, y0, extent;
    };
    struct Flags {
        bool lines, triangles, quads;
    };
    for (const Window w : {Window{1005, 2010, 900}, Window{900, 1900, 2000}, Window{1400, 2300, 600}}) {
        for (const Flags f : {Flags{true, true, true}, Flags{false, true, false},
                              Flags{false, false, true}, Flags{true, false, false}}) {
            SCOPED_TRACE(testing::Message() << "window " << w.x0 << " flags " << f.lines
                                            << f.triangles << f.quads);
            const GridGeometry actual = computeGridGeometry(grid, w.x0, w.y0, w.extent, w.extent,
                                                            f.lines, f.triangles, f.quads, 990, 1995);
            const GridGeometry expected = referenceGrid(grid, w.x0, w.y0, w.extent, w.extent,
                                                        f.lines, f.triangles, f.quads, 990, 1995);
            // Makes sure each window builds enough vertices for the comparison to mean something.
            ASSERT_GT(expected.vertexCount, 1000);
            expectSameGeometry(actual, expected);
        }
    }
}

// A window larger than the memory it may take is cut down around its centre
// to what fits, or left empty, with one line; the index sets the build asks
// for count, the others do not.
TEST(GridGeometry, WindowLargerThanMemoryIsCutOrLeftEmpty) {
    const int width = 400, height = 300;
    GridLayer grid = makeGrid(width, height, 0, 0, 1, kNoData, std::vector<float>(width * height, 5.0f));
    grid.path = "g.tif";
    // gridWindowBytes is the cost of a window with the chosen index sets. Triangles alone must
    // cost less than all three, or the second case would not show that only requested sets count.
    const int64_t whole = gridWindowBytes(width, height, true, true, true);
    const int64_t trianglesOnly = gridWindowBytes(width, height, false, true, false);
    ASSERT_LT(trianglesOnly, whole);
    struct Case {
        const char* name;
        int64_t cap;
        bool lines, triangles, quads;
        bool cut, empty;
    };
    // A cap of -1 means none. The other caps are kDriverReserveBytes plus twice a window cost:
    // enough for the triangle-only build uncut, or a quarter of the full cost, which forces a cut.
    // 100 bytes leaves nothing.
    const Case cases[] = {
        {"no cap", -1, true, true, true, false, false},
        {"room for the index sets asked for", kDriverReserveBytes + 2 * trianglesOnly, false, true, false, false, false},
        {"a quarter of the room", kDriverReserveBytes + 2 * (whole / 4), true, true, true, true, false},
        {"no room", 100, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capAvailableMemory(c.cap);
        MessageCapture messages;
        const GridGeometry g = computeAll(grid, c.lines, c.triangles, c.quads);
        const std::string printed = messages.text();
        // The cap is lifted straight after the build, before any ASSERT can leave the loop, so
        // later tests run uncapped.
        capAvailableMemory(-1);
        if (!c.cut && !c.empty) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(g.vertexCount, width * height);
            continue;
        }
        const std::string prefix = "grid g.tif window of 400 x 300 cells needs ";
        ASSERT_EQ(printed.compare(0, prefix.size(), prefix), 0) << printed;
        if (c.empty) {
            EXPECT_NE(printed.find("MB to spare: left empty\n"), std::string::npos) << printed;
            EXPECT_TRUE(g.failed);
            continue;
        }
        long long x = 0, y = 0;
        // The message states the size built as "built X x Y", and both numbers must parse.
        ASSERT_EQ(std::sscanf(printed.c_str() + printed.find("to spare: built "), "to spare: built %lld x %lld", &x, &y), 2)
            << printed;
        EXPECT_FALSE(g.failed);
        EXPECT_GT(x, 0);
        EXPECT_LT(x, width);
        EXPECT_LT(y, height);
        EXPECT_EQ(g.vertexCount, x * y);
        // The cut window must fit gridWindowBudget for the same cap.
        EXPECT_LE(gridWindowBytes(x, y, true, true, true), gridWindowBudget(c.cap));
        // Around the centre of the window asked for: nodes 0 .. 399 across.
        float west = 1e9f, east = -1e9f;
        for (size_t k = 0; k < g.positions.size(); k += 3) {
            west = std::min(west, g.positions[k]);
            east = std::max(east, g.positions[k]);
        }
        // With xll 0, cell 1 and origin 0, x positions are the columns 0..399, so a window centred
        // there has west + east near 399.
        EXPECT_NEAR(west + east, 0.0f + (width - 1), 1.0f);
    }
}
