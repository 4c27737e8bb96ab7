#include "readers/raster_tile_cache.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/memory_limits.h"

namespace {

using EntryAt = std::unordered_map<CachedTileKey, TileCache::Entry, CachedTileKeyHash>::iterator;

void dropTile(TileCache& cache, EntryAt at) {
    cache.bytes -= at->second.bytes;
    cache.recent.erase(at->second.place);
    cache.entries.erase(at);
}

void evictToBound(TileCache& cache) {
    while (cache.bytes > cache.byteBound && !cache.recent.empty())
        dropTile(cache, cache.entries.find(cache.recent.back()));
}

}  // namespace

uint32_t addTileSource(TileCache& cache) { return cache.nextSource++; }

void dropTileSource(TileCache& cache, uint32_t source) {
    cache.besides.erase(source);
    std::vector<EntryAt> gone;
    for (auto at = cache.entries.begin(); at != cache.entries.end(); ++at)
        if (at->first.source == source) gone.push_back(at);
    for (const EntryAt& at : gone) dropTile(cache, at);
}

std::shared_ptr<const TileSamples> findTile(TileCache& cache, uint32_t source, TileKey key) {
    const auto at = cache.entries.find({source, key});
    if (at == cache.entries.end()) return nullptr;
    cache.recent.splice(cache.recent.begin(), cache.recent, at->second.place);
    return at->second.samples;
}

bool holdsTile(const TileCache& cache, uint32_t source, TileKey key) { return cache.entries.count({source, key}) > 0; }

void keepTile(TileCache& cache, uint32_t source, TileKey key, std::shared_ptr<const TileSamples> samples) {
    const CachedTileKey at{source, key};
    const auto old = cache.entries.find(at);
    if (old != cache.entries.end()) dropTile(cache, old);
    if (!samples) return;
    const size_t bytes = tileSampleBytes(*samples) + sizeof(CachedTileKey) * 4;  // with the list and map nodes
    if (bytes > cache.byteBound) return;
    cache.recent.push_front(at);
    cache.entries[at] = TileCache::Entry{std::move(samples), cache.recent.begin(), bytes};
    cache.bytes += bytes;
    evictToBound(cache);
}

void fitTileCache(TileCache& cache, size_t memoryBound) {
    size_t besides = 0;
    for (const auto& [source, bytes] : cache.besides) besides += bytes;
    size_t bound = memoryBound > besides ? memoryBound - besides : 0;
    const int64_t available = memoryForDataBytes();
    if (available >= 0) bound = std::min(bound, cache.bytes + static_cast<size_t>(available));
    cache.byteBound = bound;
    evictToBound(cache);
}
