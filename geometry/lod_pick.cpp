/*
 * Picks on and samples the terrain exactly as drawn from the tiles last built. pickLodTerrain
 * tests each cell of each drawn tile against the ray, using the triangles the tile mesh uses.
 * lodGroundHeight finds the first drawn tile whose node range holds a point and interpolates on
 * that cell's triangles. Both get samples through lodTileSamples, which reads a tile not held in
 * the cache and remembers one that cannot be read.
 */
#include "geometry/lod_pick.h"

#include <algorithm>
#include <cmath>

SurfaceHit pickLodTerrain(const Ray& ray, LodTerrain& terrain, double originX, double originY) {
    SurfaceHit best;
    const LodRaster& raster = terrain.raster.layout;
    for (const TileKey& key : terrain.drawn) {
        const std::shared_ptr<const TileSamples> samples = lodTileSamples(terrain, key);
        // A tile that cannot be read, or that holds no value, cannot be hit.
        if (!samples || !samples->anyValue) continue;
        const TileSpan span = tileSpan(raster, key);
        // Turns tile sample (a, b) into a point in the caller's coordinates. Rows run south, so y
        // counts back from the raster's top row. Returns false where the sample has no value.
        auto at = [&](int32_t a, int32_t b, RayPoint& point) {
            const float z = samples->values[static_cast<size_t>(b) * span.columns + a];
            point = {raster.xll - originX + samplePosition(raster.width, key.level, span.p0 + a) * raster.cellSize,
                     raster.yll - originY +
                         (static_cast<double>(raster.height - 1) -
                          samplePosition(raster.height, key.level, span.q0 + b)) * raster.cellSize,
                     z};
            return !std::isnan(z);
        };
        for (int32_t b = 0; b + 1 < span.rows; ++b)
            for (int32_t a = 0; a + 1 < span.columns; ++a) {
                RayPoint sw, se, ne, nw;
                // Row b is the cell's north row and b + 1 its south row.
                const bool hasSw = at(a, b + 1, sw), hasSe = at(a + 1, b + 1, se), hasNe = at(a + 1, b, ne),
                           hasNw = at(a, b, nw);
                // The cell's triangles as the tile mesh draws them.
                double t = -1;
                if (hasSw && hasSe && hasNe && hasNw) {
                    const double t1 = rayTriangleHit(ray, sw, se, ne), t2 = rayTriangleHit(ray, ne, nw, sw);
                    // A negative t is a miss, so when both triangles are hit the nearer one wins.
                    t = t1 < 0 ? t2 : t2 < 0 ? t1 : std::fmin(t1, t2);
                } else if (hasSw + hasSe + hasNe + hasNw == 3) {
                    RayPoint k[3];
                    int n = 0;
                    if (hasSw) k[n++] = sw;
                    if (hasSe) k[n++] = se;
                    if (hasNe) k[n++] = ne;
                    if (hasNw) k[n++] = nw;
                    t = rayTriangleHit(ray, k[0], k[1], k[2]);
                }
                // Only the nearest hit over all tiles is kept. A cell with fewer than three valued
                // corners keeps t at -1 and is skipped.
                if (t < 0 || (best.hit && t >= best.t)) continue;
                best.hit = true;
                best.t = t;
            }
    }
    return withHitPoint(ray, best);
}

bool lodGroundHeight(LodTerrain& terrain, double x, double y, double originX, double originY, double& z) {
    const LodRaster& raster = terrain.raster.layout;
    // An empty raster or a non-positive cell size has no surface to sample.
    if (raster.width < 1 || raster.height < 1 || !(raster.cellSize > 0)) return false;
    // Node coordinates: columns east, rows south.
    const double column = std::clamp((x + originX - raster.xll) / raster.cellSize, 0.0,
                                     static_cast<double>(raster.width - 1));
    const double row = std::clamp(static_cast<double>(raster.height - 1) - (y + originY - raster.yll) / raster.cellSize,
                                  0.0, static_cast<double>(raster.height - 1));
    // A NaN coordinate passes through std::clamp unchanged, so it is caught here.
    if (std::isnan(column) || std::isnan(row)) return false;
    for (const TileKey& key : terrain.drawn) {
        const TileSpan span = tileSpan(raster, key);
        if (span.columns < 1 || span.rows < 1) continue;
        auto position = [&](int64_t n, int64_t p) { return samplePosition(n, key.level, p); };
        // Neighbouring tiles share their edge nodes, so a point on a seam takes the first such
        // tile in the drawn order.
        if (column < position(raster.width, span.p0) || column > position(raster.width, span.p0 + span.columns - 1) ||
            row < position(raster.height, span.q0) || row > position(raster.height, span.q0 + span.rows - 1))
            continue;
        const std::shared_ptr<const TileSamples> samples = lodTileSamples(terrain, key);
        // An unreadable tile ends the search; other tiles covering the point are not tried.
        if (!samples) return false;
        int32_t a = 0, b = 0;
        while (a + 2 < span.columns && position(raster.width, span.p0 + a + 1) < column) ++a;
        while (b + 2 < span.rows && position(raster.height, span.q0 + b + 1) < row) ++b;
        // Indices past the last row or column are clamped, which serves a tile of a single row or
        // column.
        auto value = [&](int32_t i, int32_t j) {
            return samples->values[static_cast<size_t>(std::min(j, span.rows - 1)) * span.columns +
                                   std::min(i, span.columns - 1)];
        };
        const double x0 = position(raster.width, span.p0 + a), x1 = position(raster.width, span.p0 + a + 1);
        const double y0 = position(raster.height, span.q0 + b), y1 = position(raster.height, span.q0 + b + 1);
        const double u = x1 > x0 ? std::clamp((column - x0) / (x1 - x0), 0.0, 1.0) : 0.0;
        // v runs north from the cell's south row, as the cell's split runs.
        const double v = y1 > y0 ? std::clamp((y1 - row) / (y1 - y0), 0.0, 1.0) : 0.0;
        const double sw = value(a, b + 1), se = value(a + 1, b + 1), ne = value(a + 1, b), nw = value(a, b);
        if (std::isnan(sw) || std::isnan(se) || std::isnan(ne) || std::isnan(nw)) {
            // A border cell: the nearest corner's own height.
            const double nearest = value(u < 0.5 ? a : a + 1, v < 0.5 ? b + 1 : b);
            if (std::isnan(nearest)) return false;
            z = nearest;
            return true;
        }
        // Split along the south-west to north-east diagonal, as drawn.
        z = u >= v ? sw + u * (se - sw) + v * (ne - se) : sw + v * (nw - sw) + u * (ne - nw);
        return true;
    }
    return false;
}
