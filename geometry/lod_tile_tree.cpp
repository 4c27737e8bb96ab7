#include "geometry/lod_tile_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    const double top = static_cast<double>(raster.height - 1);
    const double y0 = raster.yll + (top - samplePosition(raster.height, key.level, span.q0)) * raster.cellSize;
    const double y1 =
        raster.yll + (top - samplePosition(raster.height, key.level, span.q0 + span.rows - 1)) * raster.cellSize;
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
