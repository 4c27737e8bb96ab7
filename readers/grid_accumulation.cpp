#include "readers/grid_accumulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "readers/raster_window.h"

namespace {

// A base drawn through the tile tree holds no values: the cells under the
// target (one more each way, for centres on a border) are read from its file,
// so stacking needs memory for the target's extent only.
void accumulateOnFile(GridLayer& target, const GridLayer& source, double threshold) {
    TiledRaster raster;
    if (!openTiledRaster(source.path, raster)) return;
    // Clamped before the conversion: NaN or huge placements never reach an int.
    auto index = [&](double v, double origin) {
        return static_cast<int64_t>(std::clamp(std::floor((v - origin) / source.cellSize + 0.5), -2.0, 4e9));
    };
    const int64_t i0 = index(target.xll, source.xll), i1 = index(target.xll + target.width * target.cellSize, source.xll);
    const int64_t j0 = index(target.yll, source.yll), j1 = index(target.yll + target.height * target.cellSize, source.yll);
    GridLayer window;
    if (!readRasterWindow(raster, i0 - 1, i1 + 1, j0 - 1, j1 + 1, window)) return;
    accumulateGrid(target, window, threshold);
}

}  // namespace

void accumulateGrid(GridLayer& target, const GridLayer& source, double threshold) {
    if (target.values && !source.values && source.lod && source.width > 0) return accumulateOnFile(target, source, threshold);
    if (!target.values || !source.values) return;
    float* values = target.values.get();
    const float* base = source.values.get();
    const double sourceWest = source.xll - 0.5 * source.cellSize;
    const double sourceSouth = source.yll - 0.5 * source.cellSize;
    // Each target cell reads only the source cell under its centre, so the
    // cells may be visited row by row, in memory order. When the target is the
    // source itself, that source cell is the target cell.
    const float none = static_cast<float>(target.noData);
    for (int32_t j = 0; j < target.height; ++j) {
        double y = j * target.cellSize + target.yll;
        float* targetRow = values + static_cast<ptrdiff_t>(j) * target.width;
        // floor() before the range test: a centre on a border belongs to the
        // cell north or east of it, and NaN or huge values never reach an int.
        double row = std::floor((y - sourceSouth) / source.cellSize);
        if (!(row >= 0 && row < source.height)) {
            // Nothing under the row to stand on: a depth there is not drawn.
            std::fill(targetRow, targetRow + target.width, none);
            continue;
        }
        const float* sourceRow = base + static_cast<ptrdiff_t>(row) * source.width;
        for (int32_t i = 0; i < target.width; ++i) {
            double x = target.cellSize * i + target.xll;
            double column = std::floor((x - sourceWest) / source.cellSize);
            if (!(column >= 0 && column < source.width)) {
                targetRow[i] = none;
                continue;
            }
            float s = sourceRow[static_cast<ptrdiff_t>(column)];
            float t = targetRow[i];
            // The threshold does not apply to no-data: a no-data value of 255
            // above a threshold of 0 is still no depth.
            if (isNoData(s, source.noData) || isNoData(t, target.noData) || !(t >= threshold))
                targetRow[i] = none;
            else
                targetRow[i] = static_cast<float>(static_cast<double>(t) + s);
        }
    }
}
