#include "geometry/lod_tile_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

int64_t levelSamples(int64_t n, int32_t level) {
    if (n <= 0) return 0;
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
    const double block = std::ldexp(1.0, level);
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

double screenError(double geometricError, double distance, const LodView& view) {
    if (geometricError <= 0) return 0;
    const double scale = 2.0 * std::tan(view.fovY * 0.5);
    if (!(distance > 0) || !(scale > 0)) return std::numeric_limits<double>::infinity();
    return geometricError * view.viewportHeight / (distance * scale);
}

double tileDistance(const LodRaster& raster, TileKey key, const TileInfo& info, const LodView& view) {
    const TileSpan span = tileSpan(raster, key);
    if (span.columns <= 0 || span.rows <= 0) return std::numeric_limits<double>::infinity();
    const double x0 = raster.xll + samplePosition(raster.width, key.level, span.p0) * raster.cellSize;
    const double x1 = raster.xll + samplePosition(raster.width, key.level, span.p0 + span.columns - 1) * raster.cellSize;
    const double y0 = raster.yll + samplePosition(raster.height, key.level, span.q0) * raster.cellSize;
    const double y1 = raster.yll + samplePosition(raster.height, key.level, span.q0 + span.rows - 1) * raster.cellSize;
    auto gap = [](double v, double a, double b) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        return v < lo ? lo - v : v > hi ? v - hi : 0.0;
    };
    const double dx = gap(view.eyeX, x0, x1), dy = gap(view.eyeY, y0, y1), dz = gap(view.eyeZ, info.minZ, info.maxZ);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::vector<TileKey> selectTiles(const LodRaster& raster, const LodView& view,
                                 const std::function<TileInfo(TileKey)>& infoOf) {
    std::vector<TileKey> chosen;
    if (raster.width <= 0 || raster.height <= 0) return chosen;
    std::vector<TileKey> stack{{rootLevel(raster), 0, 0}};
    while (!stack.empty()) {
        const TileKey key = stack.back();
        stack.pop_back();
        const TileInfo info = infoOf(key);
        const double pixels = screenError(info.geometricError, tileDistance(raster, key, info, view), view);
        std::vector<TileKey> children = pixels > view.maxPixelError ? tileChildren(raster, key) : std::vector<TileKey>{};
        if (children.empty()) {
            chosen.push_back(key);
            continue;
        }
        // Reversed so the children come off the stack in their own order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return chosen;
}
