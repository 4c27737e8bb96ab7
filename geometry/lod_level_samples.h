// The samples of one level of a lod raster across tile boundaries, from the
// tiles given: what a tile's surface and its normals read beyond its own.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>

#include "geometry/lod_node_normal.h"
#include "model/lod_tile_layout.h"
#include "readers/raster_tiles.h"

struct LodTileDraw {
    TileKey key;
    std::shared_ptr<const TileSamples> samples;
};

// Sample (p, q) of a level, read from whichever of the given tiles holds it
// (a sample on a tile edge belongs to both tiles: either serves) as
// read(tile, index within the tile); none where no tile holds it.
template <class Tile, class Read>
float acrossLevelTiles(const LodRaster& raster, const std::map<TileKey, const Tile*>& tiles, int32_t level, int64_t p,
                       int64_t q, float none, Read read) {
    if (p < 0 || q < 0 || p >= levelSamples(raster.width, level) || q >= levelSamples(raster.height, level))
        return none;
    for (int64_t tx : {p / kTileQuads, p / kTileQuads - 1})
        for (int64_t ty : {q / kTileQuads, q / kTileQuads - 1}) {
            const auto found = tiles.find({level, static_cast<int32_t>(tx), static_cast<int32_t>(ty)});
            if (found == tiles.end()) continue;
            const TileSpan span = tileSpan(raster, found->first);
            if (p - span.p0 >= span.columns || q - span.q0 >= span.rows) continue;
            return read(*found->second, static_cast<size_t>(q - span.q0) * span.columns + static_cast<size_t>(p - span.p0));
        }
    return none;
}

// Relative to the raster's first node.
inline LodVec3 levelPoint(const LodRaster& raster, int32_t level, int64_t p, int64_t q, float z) {
    return {samplePosition(raster.width, level, p) * raster.cellSize,
            (static_cast<double>(raster.height - 1) - samplePosition(raster.height, level, q)) * raster.cellSize, z};
}

struct LodLevelSamples {
    const LodRaster& raster;
    std::map<TileKey, const TileSamples*> tiles;

    // NaN where no tile given holds the sample or it has no value.
    float at(int32_t level, int64_t p, int64_t q) const {
        return acrossLevelTiles(raster, tiles, level, p, q, std::numeric_limits<float>::quiet_NaN(),
                                [](const TileSamples& tile, size_t k) { return tile.values[k]; });
    }
    LodVec3 point(int32_t level, int64_t p, int64_t q, float z) const { return levelPoint(raster, level, p, q, z); }
};
