#include "readers/raster_tile_cache.h"

#include <utility>

namespace {

void dropTile(TileCache& cache, std::unordered_map<TileKey, TileCache::Entry, TileKeyHash>::iterator at) {
    cache.bytes -= at->second.bytes;
    cache.recent.erase(at->second.place);
    cache.entries.erase(at);
}

}  // namespace

std::shared_ptr<const TileSamples> findTile(TileCache& cache, TileKey key) {
    const auto at = cache.entries.find(key);
    if (at == cache.entries.end()) return nullptr;
    cache.recent.splice(cache.recent.begin(), cache.recent, at->second.place);
    return at->second.samples;
}

void keepTile(TileCache& cache, TileKey key, std::shared_ptr<const TileSamples> samples) {
    const auto old = cache.entries.find(key);
    if (old != cache.entries.end()) dropTile(cache, old);
    if (!samples) return;
    const size_t bytes = tileSampleBytes(*samples) + sizeof(TileKey) * 4;  // with the list and map nodes
    if (bytes > cache.byteBound) return;
    cache.recent.push_front(key);
    cache.entries[key] = TileCache::Entry{std::move(samples), cache.recent.begin(), bytes};
    cache.bytes += bytes;
    while (cache.bytes > cache.byteBound) dropTile(cache, cache.entries.find(cache.recent.back()));
}
