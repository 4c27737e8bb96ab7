#include "geometry/lod_terrain.h"

#include <algorithm>
#include <cmath>

#include "geometry/lod_tile_error.h"
#include "geometry/lod_tile_geometry_cache.h"
#include "geometry/lod_tile_loader.h"
#include "geometry/lod_tile_mesh.h"

namespace {

// Where a fine sample falls among a coarse tile's samples along one axis: the
// coarse sample at or below it and the fraction of the way to the next one.
struct AxisStop {
    int64_t index;
    double t;
    bool spread;  // the two coarse samples lie apart
};

// Fine positions rise along a tile, so one walk finds every stop (the walk
// used to restart per sample, which made a tile's error cubic in its side).
std::vector<AxisStop> axisStops(int64_t n, int32_t coarseLevel, int64_t c0, int32_t coarseCount, int32_t fineLevel,
                                int64_t f0, int32_t fineCount) {
    std::vector<AxisStop> stops(static_cast<size_t>(std::max(fineCount, 0)));
    int64_t c = c0;
    double low = samplePosition(n, coarseLevel, c), high = samplePosition(n, coarseLevel, c + 1);
    for (int32_t i = 0; i < fineCount; ++i) {
        const double x = samplePosition(n, fineLevel, f0 + i);
        while (c + 2 < c0 + coarseCount && high <= x) {
            ++c;
            low = high;
            high = samplePosition(n, coarseLevel, c + 1);
        }
        stops[static_cast<size_t>(i)] = {c, high > low ? std::clamp((x - low) / (high - low), 0.0, 1.0) : 0.0,
                                          high > low};
    }
    return stops;
}

}  // namespace

double surfaceDeviation(const LodRaster& raster, TileKey coarse, const TileSamples& coarseSamples, TileKey fine,
                        const TileSamples& fineSamples) {
    const TileSpan cs = tileSpan(raster, coarse), fs = tileSpan(raster, fine);
    if (cs.columns < 2 || cs.rows < 2) return 0;
    auto coarseAt = [&](int64_t p, int64_t q) {
        return coarseSamples.values[static_cast<size_t>(q - cs.q0) * cs.columns + static_cast<size_t>(p - cs.p0)];
    };
    const std::vector<AxisStop> columns =
        axisStops(raster.width, coarse.level, cs.p0, cs.columns, fine.level, fs.p0, fs.columns);
    // Along rows the fraction runs from the north row (q) to the south (q + 1); v runs back from the south.
    const std::vector<AxisStop> rows = axisStops(raster.height, coarse.level, cs.q0, cs.rows, fine.level, fs.q0, fs.rows);
    double worst = 0;
    for (int32_t b = 0; b < fs.rows; ++b) {
        const int64_t q = rows[static_cast<size_t>(b)].index;
        const double v = rows[static_cast<size_t>(b)].spread ? 1.0 - rows[static_cast<size_t>(b)].t : 0.0;
        for (int32_t a = 0; a < fs.columns; ++a) {
            const float z = fineSamples.values[static_cast<size_t>(b) * fs.columns + a];
            if (std::isnan(z)) continue;
            const int64_t p = columns[static_cast<size_t>(a)].index;
            const double u = columns[static_cast<size_t>(a)].t;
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
