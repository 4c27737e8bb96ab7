// A series' values at one map point, file by file: each file is read for
// that one cell only.
#pragma once

#include <string>
#include <vector>

#include "model/layers.h"
#include "readers/cell_reader.h"

struct HydrographRow {
    std::string name;       // file name without folder
    int step = 0;           // 1-based position in the series
    bool readable = true;   // false: the file could not be read (cell is no-data)
    CellRead cell;          // the file's own value
    bool stackedValid = false;
    float stacked = 0;      // height after stacking, as the viewer draws it
};

// The stacked height of a series value over the base grid, by the rule of
// readers/grid_accumulation.h: base value under the cell centre (cx, cy)
// added; false (no-data) when the value is no-data or below threshold, or
// the base is no-data or has no cell there. Without a base the value itself.
bool stackedHeight(const CellRead& cell, const GridLayer* base, double threshold, float& stacked);

// One row per name, in the given order, for the absolute point (x, y). A file
// that cannot be read gives a row with readable false and prints nothing.
std::vector<HydrographRow> readHydrograph(const std::string& folder, const std::vector<std::string>& names,
                                          double x, double y, const GridLayer* base, double threshold);
