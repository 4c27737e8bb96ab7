// Tile samples kept in memory, least recently used first out, within a byte
// bound. One cache serves every level-of-detail raster of a scene, so that
// one memory bound holds for all of them together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "model/lod_tile_layout.h"
#include "readers/byte_lru.h"
#include "readers/raster_tiles.h"

// A tile of one raster (source) of the cache.
struct CachedTileKey {
    uint32_t source = 0;
    TileKey key;
};
inline bool operator==(CachedTileKey a, CachedTileKey b) { return a.source == b.source && a.key == b.key; }
struct CachedTileKeyHash {
    size_t operator()(CachedTileKey k) const { return TileKeyHash{}(k.key) ^ (size_t{k.source} * 0xC2B2AE3D27D4EB4Full); }
};

// Not locked: its owner serialises the calls. A tile handed out stays valid
// while the caller holds it, evicted or not.
struct TileCache {
    size_t byteBound = size_t{1} << 30;  // what the tiles may take now (fitTileCache sets it)
    ByteLru<CachedTileKey, std::shared_ptr<const TileSamples>, CachedTileKeyHash> tiles;
    // What every raster holds besides its tiles (built geometry, a loader's
    // queue): counted against the same memory bound.
    std::unordered_map<uint32_t, size_t> besides;
    uint32_t nextSource = 1;
};

// A number for one more raster's tiles in the cache.
uint32_t addTileSource(TileCache& cache);
// Forgets a raster: its tiles and what it held besides.
void dropTileSource(TileCache& cache, uint32_t source);

// The tile's samples and marks them used; null when not held.
std::shared_ptr<const TileSamples> findTile(TileCache& cache, uint32_t source, TileKey key);
// True when the tile is held; does not mark it used.
bool holdsTile(const TileCache& cache, uint32_t source, TileKey key);
// Keeps a tile (replacing one under the same key), then drops the least
// recently used tiles until the cache is within its bound; a tile larger than
// the bound on its own is not kept.
void keepTile(TileCache& cache, uint32_t source, TileKey key, std::shared_ptr<const TileSamples> samples);

// Sets the tiles' bound from the memory bound of everything the terrain
// holds: what remains of memoryBound after every source's besides, and no
// more than the tiles hold now plus the memory still available for data
// (model/memory_limits.h); then evicts down to it.
void fitTileCache(TileCache& cache, size_t memoryBound);
