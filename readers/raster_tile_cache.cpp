/*
 * Keeps decoded tile samples of several rasters in one ByteLru, keyed by source number and tile
 * key, under one byte bound. keepTile replaces any tile under the same key and evicts down to the
 * bound. fitTileCache recomputes that bound from the caller's memory bound, less every source's
 * besides and capped by the memory still free for data, then evicts. dropTileSource removes one
 * source's tiles and besides together.
 */
#include "readers/raster_tile_cache.h"

#include <algorithm>
#include <utility>

#include "model/memory_limits.h"

namespace {

void evictToBound(TileCache& cache) {
    lruEvict(cache.tiles, cache.byteBound, [](const auto&) { return false; }, [](const auto&) {});
}

}  // namespace

// Post-increment from 1, so numbers are not reused while the counter has not wrapped.
uint32_t addTileSource(TileCache& cache) { return cache.nextSource++; }

void dropTileSource(TileCache& cache, uint32_t source) {
    cache.besides.erase(source);
    lruDropIf(
        cache.tiles, [&](const auto& entry) { return entry.key.source == source; }, [](const auto&) {});
}

std::shared_ptr<const TileSamples> findTile(TileCache& cache, uint32_t source, TileKey key) {
    const auto* entry = lruUse(cache.tiles, CachedTileKey{source, key});
    return entry ? entry->value : nullptr;
}

bool holdsTile(const TileCache& cache, uint32_t source, TileKey key) { return lruHolds(cache.tiles, {source, key}); }

void keepTile(TileCache& cache, uint32_t source, TileKey key, std::shared_ptr<const TileSamples> samples) {
    const CachedTileKey at{source, key};
    // The old entry goes first, even when samples is null, so keeping a null tile removes the one
    // held.
    if (const auto old = cache.tiles.index.find(at); old != cache.tiles.index.end()) lruDrop(cache.tiles, old->second);
    if (!samples) return;
    const size_t bytes = tileSampleBytes(*samples) + sizeof(CachedTileKey) * 4;  // with the list and map nodes
    // A tile over the whole bound would evict every other tile and still not fit, so it is left
    // out. The old one stays dropped.
    if (bytes > cache.byteBound) return;
    lruKeep(cache.tiles, at, std::move(samples), bytes);
    evictToBound(cache);
}

void fitTileCache(TileCache& cache, size_t memoryBound) {
    size_t besides = 0;
    for (const auto& [source, bytes] : cache.besides) besides += bytes;
    size_t bound = memoryBound > besides ? memoryBound - besides : 0;
    const int64_t available = memoryForDataBytes();
    // Negative means no figure, and the cap is skipped. Example: memoryBound 1000 and besides 300
    // give 700; with tiles at 200 and 100 available, the bound becomes 300.
    if (available >= 0) bound = std::min(bound, cache.tiles.bytes + static_cast<size_t>(available));
    cache.byteBound = bound;
    evictToBound(cache);
}
