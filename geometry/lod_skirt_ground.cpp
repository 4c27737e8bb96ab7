/*
 * Checks whether any given finer tile that faces one side of a tile lacks a value on its facing
 * edge within a span along the seam. It skips tiles that are not finer, have no samples, or have a
 * sample count that does not match their span.
 */
#include "geometry/lod_skirt_ground.h"

#include <algorithm>
#include <cmath>

bool lodFinerBare(const LodFinerGround& ground, int side, double a, double b) {
    // A small tolerance keeps samples that lie exactly on a or b despite rounding.
    const double low = std::min(a, b) - 1e-9, high = std::max(a, b) + 1e-9;
    // Tile t of level L covers t << L up to (t + 1) << L, in units shared by all levels, so tiles
    // of different levels can be compared. For example, tile 1 of level 2 covers 4 to 8.
    auto start = [](int32_t t, int32_t level) { return static_cast<int64_t>(t) << level; };
    auto end = [](int32_t t, int32_t level) { return static_cast<int64_t>(t + 1) << level; };
    for (const LodTileDraw& f : ground.finer) {
        if (!f.samples || f.key.level >= ground.key.level) continue;
        const TileKey k = f.key;
        // Side 0 holds a finer tile that starts where this tile ends in x, side 1 one that ends
        // where it starts; sides 2 and 3 are the same in y.
        const bool facing[4] = {start(k.tx, k.level) == end(ground.key.tx, ground.key.level),
                                end(k.tx, k.level) == start(ground.key.tx, ground.key.level),
                                start(k.ty, k.level) == end(ground.key.ty, ground.key.level),
                                end(k.ty, k.level) == start(ground.key.ty, ground.key.level)};
        if (!facing[side]) continue;
        const TileSpan fs = tileSpan(ground.raster, k);
        if (f.samples->values.size() != static_cast<size_t>(fs.columns) * static_cast<size_t>(fs.rows)) continue;
        const bool vertical = side < 2;
        // The finer tile's row or column that faces this tile: its first column on side 0, last
        // column on side 1, first row on side 2 and last row on side 3.
        const int32_t line = side == 0 ? 0 : side == 1 ? fs.columns - 1 : side == 2 ? 0 : fs.rows - 1;
        const int32_t count = vertical ? fs.rows : fs.columns;
        for (int32_t m = 0; m < count; ++m) {
            const double at = vertical ? samplePosition(ground.raster.height, k.level, fs.q0 + m)
                                       : samplePosition(ground.raster.width, k.level, fs.p0 + m);
            // Only the facing samples whose node position lies within a to b are tested.
            if (at < low || at > high) continue;
            const size_t i = vertical ? static_cast<size_t>(m) * fs.columns + line
                                      : static_cast<size_t>(line) * fs.columns + m;
            if (std::isnan(f.samples->values[i])) return true;
        }
    }
    return false;
}
