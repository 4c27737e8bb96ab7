/*
 * Checks how computeVectorFieldGeometry turns a raster vector field into line segments. Each
 * sampled cell with usable u and v gives two vertices: its position relative to the origin, and
 * that position moved by (u, v). Both sit at the cell's base height plus 0.05 and take the field
 * colour. makeField builds small fields, which run through a window holding every cell or through
 * narrower ones, and starts reads the segment starts back from the flat position array.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/vector_field_geometry.h"

namespace {

constexpr double kNoData = -9999.0;
// The same no-data value as a float, used to punch holes into the cell arrays.
const float kHole = static_cast<float>(kNoData);

FloatArray makeArray(const std::vector<float>& values) {
    // Copies the values into a new heap array of the same length; an empty vector gives a
    // zero-length array.
    FloatArray array(new float[values.size()]);
    for (size_t k = 0; k < values.size(); ++k) array[k] = values[k];
    return array;
}

// A width x height field at xll = 100, yll = 200, cell size 10: base heights
// 1, 2, 3, ... south first, u = 1 and v = 2 everywhere.
VectorFieldLayer makeField(int width, int height, uint32_t step) {
    VectorFieldLayer field;
    field.width = width;
    field.height = height;
    field.xll = 100;
    field.yll = 200;
    field.cellSize = 10;
    field.noData = kNoData;
    field.sampleStep = step;
    field.color = {1.0f, 0.5f, 0.0f};
    std::vector<float> base(width * height), u(width * height, 1.0f), v(width * height, 2.0f);
    for (int k = 0; k < width * height; ++k) base[k] = static_cast<float>(k + 1);
    field.baseValues = makeArray(base);
    field.uValues = makeArray(u);
    field.vValues = makeArray(v);
    return field;
}

// The window that holds every cell of the field.
VectorFieldGeometry computeAll(const VectorFieldLayer& field, double originX = 100,
                               double originY = 200) {
    // Passes xll + cellSize, yll + cellSize and the full extents width * cellSize, height *
    // cellSize; for a 2 x 2 field that is 110, 210, 20, 20.
    return computeVectorFieldGeometry(field, field.xll + field.cellSize, field.yll + field.cellSize,
                                      field.width * field.cellSize, field.height * field.cellSize,
                                      originX, originY);
}

// Start x and y of every segment.
std::vector<float> starts(const VectorFieldGeometry& g) {
    std::vector<float> xy;
    // Each segment takes six floats, the x, y, z of its start and then of its end; the bound s + 5
    // drops a trailing partial segment.
    for (size_t s = 0; s + 5 < g.positions.size(); s += 6) {
        xy.push_back(g.positions[s]);
        xy.push_back(g.positions[s + 1]);
    }
    return xy;
}

}  // namespace

TEST(VectorFieldGeometry, StepOneGivesOneSegmentPerCell) {
    const VectorFieldLayer field = makeField(2, 2, 1);
    const VectorFieldGeometry g = computeAll(field);
    ASSERT_FALSE(g.empty || g.failed);
    EXPECT_EQ(g.vertexCount, 8);
    // The 0.05 is added in double and then rounded to float, so the exact float comparisons below
    // match.
    const float z1 = static_cast<float>(1.0 + 0.05), z4 = static_cast<float>(4.0 + 0.05);
    // Cell 0 lies at the origin, so its segment starts at 0, 0 and ends at u = 1, v = 2.
    EXPECT_EQ(std::vector<float>(g.positions.begin(), g.positions.begin() + 6),
              (std::vector<float>{0, 0, z1, 1, 2, z1}));
    EXPECT_EQ(std::vector<float>(g.positions.begin() + 18, g.positions.end()),
              (std::vector<float>{10, 10, z4, 11, 12, z4}));
    // Segments follow the cells row by row from the south, west to east, each start at index times
    // the cell size 10.
    EXPECT_EQ(starts(g), (std::vector<float>{0, 0, 10, 0, 0, 10, 10, 10}));
    ASSERT_EQ(g.colors.size(), 24u);
    for (size_t k = 0; k < 24; k += 3)
        EXPECT_EQ(std::vector<float>(g.colors.begin() + k, g.colors.begin() + k + 3),
                  (std::vector<float>{1.0f, 0.5f, 0.0f}));
}

TEST(VectorFieldGeometry, SamplingCountsFromTheRasterOriginNotTheWindow) {
    const VectorFieldLayer field = makeField(10, 10, 4);
    // Columns 2 .. 9 and rows 3 .. 9: sampled columns and rows 4 and 8.
    const VectorFieldGeometry g =
        computeVectorFieldGeometry(field, 100 + 2 * 10 + 5, 200 + 3 * 10 + 5, 80, 70, 100, 200);
    // Step 4 keeps indices that are multiples of 4 counted from 0, so columns and rows 4 and 8
    // here. The starts are index times 10 because the origin equals xll, yll. Over the whole field
    // 3 x 3 sampled cells give 18 vertices.
    EXPECT_EQ(starts(g), (std::vector<float>{40, 40, 80, 40, 40, 80, 80, 80}));
    // The whole field: rows and columns 0, 4, 8.
    EXPECT_EQ(computeAll(field).vertexCount, 18);
}

TEST(VectorFieldGeometry, NoDataVectorsAreSkippedButNoDataBasesAreDrawn) {
    VectorFieldLayer field = makeField(3, 1, 1);
    // Cell 0 loses u, cell 1 loses v, and cell 2 keeps its vectors but has a no-data base.
    field.uValues[0] = kHole;
    field.vValues[1] = kHole;
    field.baseValues[2] = kHole;
    const VectorFieldGeometry g = computeAll(field);
    ASSERT_EQ(g.vertexCount, 2);
    // The no-data base is not filtered, so cell 2's segment lies at -9999 + 0.05.
    const float z = static_cast<float>(kNoData + 0.05);
    EXPECT_EQ(g.positions, (std::vector<float>{20, 0, z, 21, 2, z}));
}

TEST(VectorFieldGeometry, ZeroVectorGivesTwoEqualVertices) {
    VectorFieldLayer field = makeField(1, 1, 1);
    field.uValues[0] = 0;
    field.vValues[0] = 0;
    // With origin 0, 0 the positions are absolute: the cell at 100, 200.
    const VectorFieldGeometry g = computeAll(field, 0, 0);
    const float z = static_cast<float>(1.0 + 0.05);
    EXPECT_EQ(g.positions, (std::vector<float>{100, 200, z, 100, 200, z}));
}

TEST(VectorFieldGeometry, StepZeroSamplesEveryCell) {
    // Step 0 acts like step 1: 3 x 2 cells with two vertices each give 12.
    EXPECT_EQ(computeAll(makeField(3, 2, 0)).vertexCount, 12);
}

TEST(VectorFieldGeometry, WindowOutsideIsEmpty) {
    VectorFieldLayer field = makeField(2, 2, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A window far west, far east or with a NaN coordinate builds nothing.
    for (double x0 : {-1000.0, 1000.0, nan})
        EXPECT_TRUE(computeVectorFieldGeometry(field, x0, 210, 20, 20, 100, 200).empty);
    // A window of side 0, as when no grid sets the cell size.
    EXPECT_TRUE(computeVectorFieldGeometry(field, 110, 210, 0, 0, 100, 200).empty);
}
