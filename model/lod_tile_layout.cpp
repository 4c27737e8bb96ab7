#include "model/lod_tile_layout.h"

#include <algorithm>
#include <cmath>

int64_t levelSamples(int64_t n, int32_t level) {
    // Levels outside the tree (a key of no tile) hold no samples.
    if (n <= 0 || level < 0 || level > 62) return 0;
    const int64_t block = int64_t{1} << level;
    return (n + block - 1) / block;
}

int64_t levelTiles(int64_t n, int32_t level) {
    const int64_t samples = levelSamples(n, level);
    return std::max<int64_t>(1, (samples - 1 + kTileQuads - 1) / kTileQuads);
}

int32_t rootLevel(const LodRaster& raster) {
    int32_t level = 0;
    // 62 bounds the shift; no int64 raster needs more.
    while (level < 62 && (levelTiles(raster.width, level) > 1 || levelTiles(raster.height, level) > 1)) ++level;
    return level;
}

double samplePosition(int64_t n, int32_t level, int64_t p) {
    const int64_t samples = levelSamples(n, level);
    if (p <= 0) return 0;
    if (p >= samples - 1) return static_cast<double>(n - 1);
    // The level is within the shift's range here: a level past it holds no samples.
    const double block = static_cast<double>(int64_t{1} << level);
    // Tile edges lie on the same nodes at every level, so that neighbours of
    // different levels meet edge to edge and skirts close what is left.
    if (p % kTileQuads == 0) return std::min(static_cast<double>(p) * block, static_cast<double>(n - 1));
    return static_cast<double>(p) * block + (block - 1) * 0.5;
}

TileSpan tileSpan(const LodRaster& raster, TileKey key) {
    TileSpan span;
    const int64_t across = levelSamples(raster.width, key.level);
    const int64_t down = levelSamples(raster.height, key.level);
    span.p0 = int64_t{key.tx} * kTileQuads;
    span.q0 = int64_t{key.ty} * kTileQuads;
    span.columns = static_cast<int32_t>(std::clamp<int64_t>(across - span.p0, 0, kTileQuads + 1));
    span.rows = static_cast<int32_t>(std::clamp<int64_t>(down - span.q0, 0, kTileQuads + 1));
    return span;
}

std::vector<TileKey> tileChildren(const LodRaster& raster, TileKey key) {
    std::vector<TileKey> children;
    if (key.level <= 0) return children;
    const int32_t level = key.level - 1;
    const int64_t across = levelTiles(raster.width, level);
    const int64_t down = levelTiles(raster.height, level);
    for (int32_t dy = 0; dy < 2; ++dy)
        for (int32_t dx = 0; dx < 2; ++dx) {
            const int64_t tx = int64_t{key.tx} * 2 + dx, ty = int64_t{key.ty} * 2 + dy;
            if (tx < across && ty < down) children.push_back({level, static_cast<int32_t>(tx), static_cast<int32_t>(ty)});
        }
    return children;
}
