// Where a raster's cells lie: the six values every raster reader and record
// carries, kept together so they are copied and compared as one.
#pragma once

#include <cstdint>

struct RasterPlacement {
    int32_t width = 0, height = 0;  // cells; 0 x 0 for a raster not held
    double xll = 0, yll = 0;        // centre of the south-west cell
    double cellSize = 0;            // square cells, north up
    double noData = 0;              // NaN where no-data cells hold NaN
};

// The same cells: size, corner and cell size (no-data aside).
inline bool sameCells(const RasterPlacement& a, const RasterPlacement& b) {
    return a.width == b.width && a.height == b.height && a.cellSize == b.cellSize && a.xll == b.xll && a.yll == b.yll;
}
