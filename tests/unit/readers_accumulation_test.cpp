#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"
#include "tests/support/test_support.h"

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();

struct GridSpec {
    int width, height;
    double xll, yll, cellSize, noData;
    std::vector<float> values;  // south row first
};

struct AccumulationCase {
    const char* name;
    GridSpec target, source;
    double threshold;
    std::vector<float> expected;
};

void PrintTo(const AccumulationCase& c, std::ostream* out) { *out << c.name; }

bool sameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

class Accumulation : public testing::TestWithParam<AccumulationCase> {};

GridLayer gridOf(const GridSpec& s) {
    return makeGrid(s.width, s.height, s.xll, s.yll, s.cellSize, s.noData, s.values);
}

// Sums are formed in double and stored as float.
float sum(double t, double s) { return static_cast<float>(static_cast<double>(static_cast<float>(t)) + s); }

TEST_P(Accumulation, CellValues) {
    const AccumulationCase& c = GetParam();
    GridLayer target = gridOf(c.target);
    GridLayer source = gridOf(c.source);
    accumulateGrid(target, source, c.threshold);
    for (size_t k = 0; k < c.expected.size(); ++k)
        EXPECT_PRED2(sameValue, target.values[k], c.expected[k]) << k;
    for (size_t k = 0; k < c.source.values.size(); ++k)
        EXPECT_PRED2(sameValue, source.values[k], c.source.values[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Accumulation,
    testing::Values(
        AccumulationCase{"SameGrid",
                         {2, 2, 5, 5, 10, -9999, {1, 2, 3, 4}},
                         {2, 2, 5, 5, 10, -9999, {10, 20, 30, 40}},
                         0.0,
                         {11, 22, 33, 44}},
        // Same lower-left cell edge (0, 0), twice the cell size: 2 x 2 per source cell.
        AccumulationCase{"CoarseSource",
                         {4, 2, 0.5, 0.5, 1, -9999, {1, 1, 1, 1, 2, 2, 2, 2}},
                         {2, 1, 1, 1, 2, -9999, {100, 200}},
                         0.0,
                         {101, 101, 201, 201, 102, 102, 202, 202}},
        // Only the middle cell lies over the source: a depth beyond the
        // terrain has nothing to stand on and is not drawn.
        AccumulationCase{"OutsideTheSource",
                         {3, 1, 0.5, 0.5, 1, -9999, {-5, 1, 2}},
                         {1, 1, 1.5, 0.5, 1, -9999, {7}},
                         0.0,
                         {-9999, 8, -9999}},
        // Whole rows north and south of the source, too.
        AccumulationCase{"RowsOutsideTheSource",
                         {1, 3, 0.5, 0.5, 1, -9999, {1, 2, 3}},
                         {1, 1, 0.5, 1.5, 1, -9999, {7}},
                         0.0,
                         {-9999, 9, -9999}},
        // The target's own no-data stays no-data even at or above the
        // threshold (a Byte depth with no-data 255 is no 255 m of water).
        AccumulationCase{"TargetNoDataAboveTheThreshold",
                         {3, 1, 0, 0, 1, 255, {255, 1, 0}},
                         {3, 1, 0, 0, 1, -9999, {10, 10, 10}},
                         0.0,
                         {255, 11, 10}},
        // A centre on the border between two source cells takes the east one.
        AccumulationCase{"CentreOnBorder",
                         {1, 1, 1.0, 0.5, 1, -9999, {1}},
                         {2, 1, 0.5, 0.5, 1, -9999, {10, 20}},
                         0.0,
                         {21}},
        AccumulationCase{"ThresholdZero",
                         {2, 1, 0, 0, 1, -9999, {0.0f, -0.1f}},
                         {2, 1, 0, 0, 1, -9999, {5, 5}},
                         0.0,
                         {5, -9999}},
        AccumulationCase{"ThresholdOneHundredth",
                         {2, 1, 0, 0, 1, -9999, {0.005f, 0.02f}},
                         {2, 1, 0, 0, 1, -9999, {5, 5}},
                         0.01,
                         {-9999, sum(0.02f, 5)}},
        AccumulationCase{"SourceNoData",
                         {2, 1, 0, 0, 1, -9999, {3, 3}},
                         {2, 1, 0, 0, 1, -1, {-1, 4}},
                         0.0,
                         {-9999, 7}},
        // The target's own no-data value is written, not the source's.
        AccumulationCase{"TargetNoDataDiffers",
                         {2, 1, 0, 0, 1, -32768, {-3, 3}},
                         {2, 1, 0, 0, 1, -9999, {1, 1}},
                         0.0,
                         {-32768, 4}},
        // A NaN cell is no-data whatever the no-data value, base or depth.
        AccumulationCase{"NotANumber",
                         {2, 1, 0, 0, 1, -9999, {nan, 1}},
                         {2, 1, 0, 0, 1, -9999, {1, nan}},
                         0.0,
                         {-9999, -9999}},
        // NaN as no-data: below the threshold, over base no-data and outside
        // the base all become NaN, never drawn (was a dark rim).
        AccumulationCase{"NaNNoData",
                         {4, 1, 0, 0, 1, NAN, {0.001f, 1, nan, 1}},
                         {3, 1, 0, 0, 1, NAN, {5, nan, 5}},
                         0.01,
                         {nan, nan, nan, nan}}),
    [](const testing::TestParamInfo<AccumulationCase>& info) { return info.param.name; });

TEST(AccumulationSelf, TargetIsItsOwnSource) {
    GridLayer grid = makeGrid(2, 2, 1000.5, 2000.5, 0.5, -9999, {2.5f, -9999, -1, 0});
    accumulateGrid(grid, grid, 0.0);
    EXPECT_EQ(grid.values[0], 5.0f);
    EXPECT_EQ(grid.values[1], -9999.0f);
    EXPECT_EQ(grid.values[2], -9999.0f);
    EXPECT_EQ(grid.values[3], 0.0f);
}

TEST(AccumulationSelf, EmptyGridsAreLeftAlone) {
    GridLayer empty;
    GridLayer base = makeGrid(1, 1, 0, 0, 1, -9999, {1});
    accumulateGrid(empty, base, 0.0);
    accumulateGrid(base, empty, 0.0);
    EXPECT_EQ(base.values[0], 1.0f);
}

}  // namespace

// A base drawn through the tile tree holds no values: its file gives them,
// and the stacked grid is the one a base held whole gives.
TEST(AccumulationOnAFileBase, StacksAsOnTheBaseHeldWhole) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.geoTransform = {100, 2, 0, 260, 0, -2};
    spec.hasNoData = true;
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c) spec.rowsTopDown.push_back(c == 7 && r == 3 ? -9999 : r * 100 + c);
    writeRaster(dir.file("base.tif"), spec);
    GridLayer whole;
    whole.path = dir.file("base.tif");
    readGridRaster(whole);
    ASSERT_TRUE(whole.values);
    GridLayer inFile = sameRaster(whole);
    inFile.values.reset();
    inFile.lod = true;
    inFile.path = dir.file("base.tif");
    // A depth grid of finer cells reaching past the base's south-west corner.
    std::vector<float> depths;
    for (int k = 0; k < 30 * 25; ++k) depths.push_back(k % 7 == 0 ? 0.0f : 0.5f + k % 3);
    GridLayer onWhole = makeGrid(30, 25, 90.5, 201.5, 1.5, -1, depths);
    GridLayer onFile = makeGrid(30, 25, 90.5, 201.5, 1.5, -1, depths);
    accumulateGrid(onWhole, whole, 0.1);
    accumulateGrid(onFile, inFile, 0.1);
    int stacked = 0;
    for (int k = 0; k < 30 * 25; ++k) {
        const float a = onWhole.values[k], b = onFile.values[k];
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b)) || (a == -1 && b == -1)) << k << ": " << a << " " << b;
        stacked += a > 100;
    }
    EXPECT_GT(stacked, 100);
}
