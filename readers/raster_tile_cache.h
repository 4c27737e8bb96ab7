// Tile samples kept in memory, least recently used first out, within a byte bound.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

#include "model/lod_tile_layout.h"
#include "readers/raster_tiles.h"

// Not locked: its owner serialises the calls. A tile handed out stays valid
// while the caller holds it, evicted or not.
struct TileCache {
    size_t byteBound = size_t{1} << 30;
    size_t bytes = 0;  // held by the tiles in the cache
    std::list<TileKey> recent;  // most recently used first
    struct Entry {
        std::shared_ptr<const TileSamples> samples;
        std::list<TileKey>::iterator place;
        size_t bytes = 0;
    };
    std::unordered_map<TileKey, Entry, TileKeyHash> entries;
};

// The tile's samples and marks them used; null when not held.
std::shared_ptr<const TileSamples> findTile(TileCache& cache, TileKey key);
// Keeps a tile (replacing one under the same key), then drops the least
// recently used tiles until the cache is within its bound; a tile larger than
// the bound on its own is not kept.
void keepTile(TileCache& cache, TileKey key, std::shared_ptr<const TileSamples> samples);
