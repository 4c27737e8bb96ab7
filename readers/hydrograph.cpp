/*
 * Reads one cell from each file of a series at a fixed point and, given a base grid, stacks each
 * value on the base value beneath it. readHydrograph runs the loop, calling readCellAt for each
 * file and then stackedHeight, which runs only when the read succeeded. Rows keep the order of the
 * names, with steps counted from 1.
 */
#include "readers/hydrograph.h"

#include <cmath>

#include "readers/cell_lookup.h"

bool stackedHeight(const CellRead& cell, const GridLayer* base, double threshold, float& stacked) {
    if (!cell.inside || cell.noData) return false;
    if (!base) {
        stacked = cell.value;
        return true;
    }
    if (!base->values) return false;
    CellIndex under = cellAt(base->width, base->height, base->xll, base->yll, base->cellSize,
                             cell.centreX, cell.centreY);
    if (!under.inside) return false;
    // The base grid is row-major: row times width plus column, so width 100, row 3 and column 7
    // give index 307. The cast comes before the multiply so that the product is computed in
    // ptrdiff_t and not in int.
    const double s = base->values[static_cast<ptrdiff_t>(under.row) * base->width + under.column];
    const double t = cell.value;
    // Written as !(t >= threshold) so that a NaN value also fails.
    if (s == base->noData || !(t >= threshold)) return false;
    stacked = static_cast<float>(t + s);
    return true;
}

std::vector<HydrographRow> readHydrograph(const std::string& folder, const std::vector<std::string>& names,
                                          double x, double y, const GridLayer* base, double threshold) {
    std::vector<HydrographRow> rows;
    rows.reserve(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        HydrographRow row;
        row.name = names[k];
        row.step = static_cast<int>(k) + 1;
        std::string error;
        row.readable = readCellAt(folder + "/" + names[k], x, y, row.cell, error);
        // Short-circuit: an unreadable file never reaches stackedHeight, and its stacked value
        // stays 0.
        row.stackedValid = row.readable && stackedHeight(row.cell, base, threshold, row.stacked);
        rows.push_back(row);
    }
    return rows;
}
