#include "geometry/lod_terrain.h"

#include <algorithm>
#include <cmath>

#include "geometry/lod_tile_error.h"
#include "geometry/lod_tile_geometry_cache.h"
#include "geometry/lod_tile_loader.h"
#include "geometry/lod_tile_mesh.h"

namespace {

// Sample index along an axis whose position is at or below x, within a tile's span.
int64_t sampleBelow(int64_t n, int32_t level, int64_t p0, int32_t count, double x) {
    int64_t p = p0;
    while (p + 2 < p0 + count && samplePosition(n, level, p + 1) <= x) ++p;
    return p;
}

}  // namespace

double surfaceDeviation(const LodRaster& raster, TileKey coarse, const TileSamples& coarseSamples, TileKey fine,
                        const TileSamples& fineSamples) {
    const TileSpan cs = tileSpan(raster, coarse), fs = tileSpan(raster, fine);
    if (cs.columns < 2 || cs.rows < 2) return 0;
    auto coarseAt = [&](int64_t p, int64_t q) {
        return coarseSamples.values[static_cast<size_t>(q - cs.q0) * cs.columns + static_cast<size_t>(p - cs.p0)];
    };
    double worst = 0;
    for (int32_t b = 0; b < fs.rows; ++b) {
        const double y = samplePosition(raster.height, fine.level, fs.q0 + b);
        const int64_t q = sampleBelow(raster.height, coarse.level, cs.q0, cs.rows, y);
        const double yn = samplePosition(raster.height, coarse.level, q);
        const double ys = samplePosition(raster.height, coarse.level, q + 1);
        // v runs from the south row (q + 1) towards the north row (q).
        const double v = ys > yn ? std::clamp((ys - y) / (ys - yn), 0.0, 1.0) : 0.0;
        for (int32_t a = 0; a < fs.columns; ++a) {
            const float z = fineSamples.values[static_cast<size_t>(b) * fs.columns + a];
            if (std::isnan(z)) continue;
            const double x = samplePosition(raster.width, fine.level, fs.p0 + a);
            const int64_t p = sampleBelow(raster.width, coarse.level, cs.p0, cs.columns, x);
            const double xw = samplePosition(raster.width, coarse.level, p);
            const double xe = samplePosition(raster.width, coarse.level, p + 1);
            const double u = xe > xw ? std::clamp((x - xw) / (xe - xw), 0.0, 1.0) : 0.0;
            const double sw = coarseAt(p, q + 1), se = coarseAt(p + 1, q + 1);
            const double ne = coarseAt(p + 1, q), nw = coarseAt(p, q);
            if (std::isnan(sw) || std::isnan(se) || std::isnan(ne) || std::isnan(nw)) continue;
            // The cell is drawn as two triangles split along its south-west to north-east diagonal.
            const double surface = u >= v ? sw + u * (se - sw) + v * (ne - se) : sw + v * (nw - sw) + u * (ne - nw);
            worst = std::max(worst, std::fabs(surface - z));
        }
    }
    return worst;
}

std::shared_ptr<const TileSamples> lodTileSamples(LodTerrain& terrain, TileKey key) {
    if (!terrain.cache || terrain.unreadable.count(key)) return nullptr;
    if (std::shared_ptr<const TileSamples> held = findTile(*terrain.cache, terrain.source, key)) return held;
    auto samples = std::make_shared<TileSamples>();
    if (!readTileSamples(terrain.raster, key, *samples)) {
        terrain.unreadable.insert(key);  // said once; asked again, it is left out silently
        return nullptr;
    }
    keepTile(*terrain.cache, terrain.source, key, samples);
    return samples;
}

TileInfo tileInfoOf(const LodRaster& raster, TileKey key, const TileSamples& samples,
                    const std::vector<KeyedSamples>& children) {
    TileInfo found;
    bool anyValue = samples.anyValue;
    found.minZ = samples.minZ;
    found.maxZ = samples.maxZ;
    double deviation = 0;
    bool noDataBorder = hasNoDataBorder(samples);
    for (const auto& [child, childSamples] : children) {
        noDataBorder = noDataBorder || hasNoDataBorder(*childSamples);
        deviation = std::max(deviation, surfaceDeviation(raster, key, samples, child, *childSamples));
        if (!childSamples->anyValue) continue;
        found.minZ = anyValue ? std::min(found.minZ, double{childSamples->minZ}) : childSamples->minZ;
        found.maxZ = anyValue ? std::max(found.maxZ, double{childSamples->maxZ}) : childSamples->maxZ;
        anyValue = true;
    }
    found.geometricError = lodTileError(raster, key, deviation);
    // A no-data border is off sideways by up to half a block: an error as a height's is.
    if (noDataBorder) found.geometricError = std::max(found.geometricError, noDataBorderReach(raster, key.level));
    return found;
}

bool lodTileInfo(LodTerrain& terrain, TileKey key, TileInfo& info) {
    const auto known = terrain.infos.find(key);
    if (known != terrain.infos.end()) {
        info = known->second;
        return true;
    }
    const std::shared_ptr<const TileSamples> samples = lodTileSamples(terrain, key);
    if (!samples) return false;
    std::vector<KeyedSamples> children;
    for (const TileKey& child : tileChildren(terrain.raster.layout, key)) {
        children.emplace_back(child, lodTileSamples(terrain, child));
        if (!children.back().second) return false;
    }
    info = tileInfoOf(terrain.raster.layout, key, *samples, children);
    terrain.infos[key] = info;
    return true;
}

bool openLodTerrain(const std::string& path, std::shared_ptr<TileCache> cache, LodTerrain& terrain) {
    terrain.cache = std::move(cache);
    if (!terrain.cache) return false;
    terrain.source = addTileSource(*terrain.cache);
    if (!openTiledRaster(path, terrain.raster)) return false;
    if (terrain.raster.layout.width <= 0 || terrain.raster.layout.height <= 0) return false;
    TileInfo root;
    terrain.readable = lodTileInfo(terrain, {rootLevel(terrain.raster.layout), 0, 0}, root);
    return terrain.readable;
}

bool openLodTerrain(const std::string& path, size_t cacheBytes, LodTerrain& terrain) {
    auto cache = std::make_shared<TileCache>();
    cache->byteBound = cacheBytes;
    return openLodTerrain(path, std::move(cache), terrain);
}

void startLodLoading(LodTerrain& terrain) {
    if (terrain.readable && !terrain.loader) terrain.loader = startTileLoader(terrain.raster.path);
}

LodTerrain::LodTerrain() = default;

LodTerrain::~LodTerrain() {
    loader.reset();  // joins the worker before the tiles it hands over go
    if (cache) dropTileSource(*cache, source);
    if (tileGeometry) dropTileGeometryOwner(*tileGeometry, geometryOwner);
}
