#include "geometry/lod_tile_geometry_cache.h"

#include <iterator>

namespace {

using Entry = LodTileGeometryCache::Entry;

bool inUse(const LodTileGeometry& g) { return g.buffers && g.buffers.use_count() > 1; }

// Returns the entry after the one forgotten (the next older).
Entry forget(LodTileGeometryCache& cache, Entry at) {
    const size_t bytes = at->buffers ? at->buffers->bytes : 0;
    cache.bytes -= bytes;
    cache.ownerBytes[at->owner] -= bytes;
    const auto variants = cache.index.find({at->owner, at->key});
    if (variants != cache.index.end()) {
        std::vector<Entry>& list = variants->second;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == at) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        if (list.empty()) cache.index.erase(variants);
    }
    return cache.entries.erase(at);
}

const LodTileGeometry* use(LodTileGeometryCache& cache, Entry at) {
    cache.entries.splice(cache.entries.begin(), cache.entries, at);
    at->used = ++cache.clock;
    return &*at;
}

// FNV-1a over the bytes of each value.
struct Digest {
    uint64_t h = 0xcbf29ce484222325ull;
    template <typename T>
    void add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    }
};

}  // namespace

uint64_t lodTileLook(const LayerStyle& style, const Color& color, double threshold) {
    Digest d;
    d.add(style.rampReady);
    if (style.rampReady) {
        d.add(style.min);
        d.add(style.max);
        for (const Rgb& c : style.ramp.entries) d.add(c.r), d.add(c.g), d.add(c.b);
    }
    for (float c : color) d.add(c);
    d.add(threshold);
    return d.h;
}

uint32_t addTileGeometryOwner(LodTileGeometryCache& cache) { return cache.nextOwner++; }

void dropTileGeometryOwner(LodTileGeometryCache& cache, uint32_t owner) {
    for (auto at = cache.entries.begin(); at != cache.entries.end();)
        at = at->owner == owner ? forget(cache, at) : std::next(at);
    cache.looks.erase(owner);
    cache.ownerBytes.erase(owner);
}

void setTileGeometryLook(LodTileGeometryCache& cache, uint32_t owner, uint64_t look) {
    const auto known = cache.looks.find(owner);
    if (known != cache.looks.end() && known->second == look) return;
    if (known != cache.looks.end()) dropTileGeometryOwner(cache, owner);
    cache.looks[owner] = look;
}

const LodTileGeometry* findTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key,
                                        const LodTileVariant& variant) {
    const auto found = cache.index.find({owner, key});
    if (found == cache.index.end()) return nullptr;
    for (const Entry& at : found->second)
        if (at->variant == variant) return use(cache, at);
    return nullptr;
}

const LodTileGeometry* findAnyTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key) {
    const auto found = cache.index.find({owner, key});
    if (found == cache.index.end()) return nullptr;
    Entry newest = found->second.front();
    for (const Entry& at : found->second)
        if (at->used > newest->used) newest = at;
    return use(cache, newest);
}

bool holdsTileGeometry(const LodTileGeometryCache& cache, uint32_t owner, TileKey key) {
    return cache.index.count({owner, key}) > 0;
}

const LodTileGeometry& keepTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key,
                                        LodTileVariant variant, std::shared_ptr<const LodTileBuffers> buffers) {
    const auto found = cache.index.find({owner, key});
    if (found != cache.index.end()) {
        // Copied: forget() edits the list.
        const std::vector<Entry> variants = found->second;
        for (const Entry& at : variants)
            if (at->variant == variant) forget(cache, at);
        const auto left = cache.index.find({owner, key});
        if (left != cache.index.end() && left->second.size() >= kLodTileVariantsKept) {
            // The least recently used variant not drawn goes.
            Entry oldest = cache.entries.end();
            for (const Entry& at : left->second)
                if (!inUse(*at) && (oldest == cache.entries.end() || at->used < oldest->used)) oldest = at;
            if (oldest != cache.entries.end()) forget(cache, oldest);
        }
    }
    const size_t bytes = buffers ? buffers->bytes : 0;
    cache.entries.push_front({owner, key, variant, std::move(buffers), ++cache.clock});
    cache.index[{owner, key}].push_back(cache.entries.begin());
    cache.bytes += bytes;
    cache.ownerBytes[owner] += bytes;
    return cache.entries.front();
}

void fitTileGeometry(LodTileGeometryCache& cache, size_t byteBound) {
    // From the least recently used towards the most.
    for (auto at = cache.entries.end(); cache.bytes > byteBound && at != cache.entries.begin();) {
        --at;
        // Held by a draw list: drawn now, so it stays.
        if (inUse(*at)) continue;
        at = forget(cache, at);
    }
}

size_t tileGeometryBytes(const LodTileGeometryCache& cache, uint32_t owner) {
    const auto found = cache.ownerBytes.find(owner);
    return found == cache.ownerBytes.end() ? 0 : found->second;
}
