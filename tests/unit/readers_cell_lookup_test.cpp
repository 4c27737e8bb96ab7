// The cell under a map point and probe value text.
#include <cmath>

#include <gtest/gtest.h>

#include "readers/cell_lookup.h"

TEST(CellLookup, CellsAreTheSquaresAroundTheCentresBordersGoNorthAndEast) {
    // 3 x 2 cells of 10 units, south-west centre at (105, 205): x 100..130, y 200..220.
    struct Case {
        double x, y;
        bool inside;
        int column, row;
    } cases[] = {
        {105, 205, true, 0, 0},    {109.9, 200.1, true, 0, 0}, {110, 205, true, 1, 0},
        {129.99, 219.99, true, 2, 1}, {105, 210, true, 0, 1},  {100, 200, true, 0, 0},
        {130, 205, false, -1, -1}, {105, 220, false, -1, -1},  {99.99, 205, false, -1, -1},
        {NAN, 205, false, -1, -1}, {1e300, 205, false, -1, -1},
    };
    for (const Case& c : cases) {
        CellIndex cell = cellAt(3, 2, 105, 205, 10, c.x, c.y);
        EXPECT_EQ(cell.inside, c.inside) << c.x << " " << c.y;
        EXPECT_EQ(cell.column, c.column) << c.x << " " << c.y;
        EXPECT_EQ(cell.row, c.row) << c.x << " " << c.y;
    }
    EXPECT_FALSE(cellAt(3, 2, 105, 205, 0, 105, 205).inside);  // no cell size, no cells
}

TEST(CellLookup, ValuesPrintShortestAndNoDataByName) {
    EXPECT_EQ(cellValueText(0.3f, -9999), "0.3");
    EXPECT_EQ(cellValueText(1e-7f, -9999), "1e-07");
    EXPECT_EQ(cellValueText(-12.5f, -9999), "-12.5");
    EXPECT_EQ(cellValueText(-9999.0f, -9999), "no-data");
    EXPECT_EQ(cellValueText(NAN, -9999), "no-data");
    EXPECT_EQ(cellValueText(0.0f, 0), "no-data");
    EXPECT_EQ(std::stof(shortestFloatText(0.1f * 7)), 0.1f * 7);  // reads back as the same float
}
