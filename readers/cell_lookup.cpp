/*
 * Maps a map point to a raster cell by flooring its offset from the grid's west and south edges,
 * and formats cell values as probe text.
 */
#include "readers/cell_lookup.h"

#include <charconv>
#include <cmath>

CellIndex cellAt(int32_t width, int32_t height, double xll, double yll, double cellSize, double x, double y) {
    CellIndex cell;
    if (!(cellSize > 0)) return cell;
    // With xll 10 and cellSize 2 the west edge is 9; x 11 gives floor(1) = column 1, the east one
    // of the two cells sharing that border.
    const double column = std::floor((x - (xll - 0.5 * cellSize)) / cellSize);
    const double row = std::floor((y - (yll - 0.5 * cellSize)) / cellSize);
    if (!(column >= 0 && column < width && row >= 0 && row < height)) return cell;
    cell.inside = true;
    cell.column = static_cast<int32_t>(column);
    cell.row = static_cast<int32_t>(row);
    return cell;
}

std::string shortestFloatText(float value) {
    char text[32];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string cellValueText(float value, double noData) {
    if (std::isnan(value) || static_cast<double>(value) == noData) return "no-data";
    return shortestFloatText(value);
}
