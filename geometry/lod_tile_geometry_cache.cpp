/*
 * Keeps built tile geometry in one byte-bounded least-recently-used store keyed by owner, tile and
 * variant. Two side maps sit beside it: variants lists each tile's places in the store, and
 * ownerBytes sums each owner's bytes. Every removal goes through unlist, which keeps both maps in
 * step with the store. Each entry's used stamp, taken from the cache's clock, picks the newest
 * variant to show or the oldest to drop. Setting a different look for an owner forgets all of its
 * tiles.
 */
#include "geometry/lod_tile_geometry_cache.h"

#include <cstring>

namespace {

using Entry = LodTileGeometryCache::Tiles::Entry;
using Place = LodTileGeometryCache::Tiles::Place;

// An entry is in use when something besides the entry holds its buffers, that is, a draw list.
// Null buffers are never in use.
bool inUse(const LodTileGeometry& g) { return g.buffers && g.buffers.use_count() > 1; }

// memcpy reads the double's bits without type punning.
uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Takes an entry about to go out of the owner's bytes and its tile's variants.
void unlist(LodTileGeometryCache& cache, const Entry& entry) {
    // This must run before the entry is freed, because it reads the entry's owner, bytes and key.
    cache.ownerBytes[entry.value.owner] -= entry.bytes;
    const auto variants = cache.variants.find(entry.key.tile);
    if (variants == cache.variants.end()) return;
    std::vector<Place>& list = variants->second;
    // Places are compared by the address of their entry. The list is short, since each tile keeps
    // at most a few variants.
    for (size_t i = 0; i < list.size(); ++i)
        if (&*list[i] == &entry) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // An empty list is erased, so holdsTileGeometry and findAnyTileGeometry see no tile.
    if (list.empty()) cache.variants.erase(variants);
}

void forget(LodTileGeometryCache& cache, Place at) {
    // Unlist first, while the entry still exists, then drop it from the store.
    unlist(cache, *at);
    lruDrop(cache.tiles, at);
}

const LodTileGeometry* use(LodTileGeometryCache& cache, const LodTileGeometryCache::VariantKey& key) {
    // Both callers pass only keys the store holds. The clock is advanced on each use, so used
    // orders the variants.
    Entry* entry = lruUse(cache.tiles, key);
    entry->value.used = ++cache.clock;
    return &entry->value;
}

// FNV-1a over the bytes of each value.
struct Digest {
    // These are the standard 64-bit FNV-1a offset basis and prime.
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
    // The ramp and its range count only when the ramp is ready, so a flat-coloured style's unused
    // ramp never changes its look.
    if (style.rampReady) {
        d.add(style.min);
        d.add(style.max);
        for (const Rgb& c : style.ramp.entries) d.add(c.r), d.add(c.g), d.add(c.b);
    }
    for (float c : color) d.add(c);
    d.add(threshold);
    return d.h;
}

bool LodTileGeometryCache::VariantKey::operator==(const VariantKey& o) const {
    // skirtDepth is compared by bits, the same way the hash reads it, so equal keys always hash
    // alike.
    return tile == o.tile && variant.sameLevelAround == o.variant.sameLevelAround &&
           bitsOf(variant.skirtDepth) == bitsOf(o.variant.skirtDepth) && variant.coarserLook == o.variant.coarserLook &&
           variant.finerLook == o.variant.finerLook;
}

size_t LodTileGeometryCache::VariantKeyHash::operator()(const VariantKey& k) const {
    Digest d;
    d.add(k.variant.sameLevelAround);
    d.add(bitsOf(k.variant.skirtDepth));
    d.add(k.variant.coarserLook);
    d.add(k.variant.finerLook);
    return OwnedKeyHash{}(k.tile) ^ static_cast<size_t>(d.h);
}

// Numbers count up from 1, and each call gives the next one.
uint32_t addTileGeometryOwner(LodTileGeometryCache& cache) { return cache.nextOwner++; }

void dropTileGeometryOwner(LodTileGeometryCache& cache, uint32_t owner) {
    // Entries that draw lists still use are dropped too; their buffers live on through the draw
    // lists' shared pointers.
    lruDropIf(
        cache.tiles, [&](const Entry& entry) { return entry.value.owner == owner; },
        [&](const Entry& entry) { unlist(cache, entry); });
    cache.looks.erase(owner);
    cache.ownerBytes.erase(owner);
}

void setTileGeometryLook(LodTileGeometryCache& cache, uint32_t owner, uint64_t look) {
    const auto known = cache.looks.find(owner);
    // An unchanged look keeps the tiles. An owner's first look is recorded without dropping
    // anything.
    if (known != cache.looks.end() && known->second == look) return;
    if (known != cache.looks.end()) dropTileGeometryOwner(cache, owner);
    cache.looks[owner] = look;
}

const LodTileGeometry* findTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key,
                                        const LodTileVariant& variant) {
    const LodTileGeometryCache::VariantKey at{{owner, key}, variant};
    // A miss leaves the clock and the order as they were.
    return lruHolds(cache.tiles, at) ? use(cache, at) : nullptr;
}

const LodTileGeometry* findAnyTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key) {
    const auto found = cache.variants.find({owner, key});
    if (found == cache.variants.end()) return nullptr;
    // front() exists because unlist erases empty lists.
    Place newest = found->second.front();
    for (const Place& at : found->second)
        if (at->value.used > newest->value.used) newest = at;
    return use(cache, newest->key);
}

bool holdsTileGeometry(const LodTileGeometryCache& cache, uint32_t owner, TileKey key) {
    return cache.variants.count({owner, key}) > 0;
}

const LodTileGeometry& keepTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key,
                                        LodTileVariant variant, std::shared_ptr<const LodTileBuffers> buffers) {
    const LodTileGeometryCache::VariantKey at{{owner, key}, variant};
    // The same variant is forgotten first, so its bytes and its place are not counted twice.
    if (const auto same = cache.tiles.index.find(at); same != cache.tiles.index.end()) forget(cache, same->second);
    const auto left = cache.variants.find({owner, key});
    // At the limit, only a variant not in use is removed. If all are in use, none goes and the
    // list grows past kLodTileVariantsKept.
    if (left != cache.variants.end() && left->second.size() >= kLodTileVariantsKept) {
        // The least recently used variant not drawn goes.
        const Place none = cache.tiles.recent.end();
        Place oldest = none;
        for (const Place& place : left->second)
            if (!inUse(place->value) && (oldest == none || place->value.used < oldest->value.used)) oldest = place;
        if (oldest != none) forget(cache, oldest);
    }
    // A tile that draws nothing counts 0 bytes.
    const size_t bytes = buffers ? buffers->bytes : 0;
    Entry& kept = lruKeep(cache.tiles, at, LodTileGeometry{owner, key, variant, std::move(buffers), ++cache.clock}, bytes);
    // lruKeep leaves the new entry at the front of recent; that place is recorded here.
    cache.variants[{owner, key}].push_back(cache.tiles.recent.begin());
    cache.ownerBytes[owner] += bytes;
    return kept.value;
}

void fitTileGeometry(LodTileGeometryCache& cache, size_t byteBound) {
    // A tile held by a draw list is drawn now: it stays.
    lruEvict(
        cache.tiles, byteBound, [](const Entry& entry) { return inUse(entry.value); },
        [&](const Entry& entry) { unlist(cache, entry); });
}

size_t tileGeometryBytes(const LodTileGeometryCache& cache, uint32_t owner) {
    const auto found = cache.ownerBytes.find(owner);
    // An owner with no tiles kept has 0 bytes.
    return found == cache.ownerBytes.end() ? 0 : found->second;
}
