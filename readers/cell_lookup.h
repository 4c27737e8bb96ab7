// The cell of a raster under a map point, and cell values as probe text.
#pragma once

#include <cstdint>
#include <string>

// Cell (column from the west, row from the south) of a north-up raster whose
// south-west cell has its centre at (xll, yll), holding the absolute point
// (x, y). A point on a border belongs to the cell north or east of it, as in
// the stacking of grids. inside is false off the raster (and for NaN).
struct CellIndex {
    bool inside = false;
    int32_t column = -1, row = -1;
};
CellIndex cellAt(int32_t width, int32_t height, double xll, double yll, double cellSize, double x, double y);

// "no-data" when the value is NaN or equals noData (compared as the drawing
// does, the float widened to double); otherwise the shortest decimal text
// that reads back as the same float (0.3f gives "0.3").
std::string cellValueText(float value, double noData);

// Shortest decimal text of a float that reads back as the same float.
std::string shortestFloatText(float value);
