// Built lod tile surfaces kept across frames: a view that changes a few tiles
// builds and uploads only those, and tiles no longer drawn stay a while so
// that flying back costs nothing. One least-recently-used cache serves every
// lod grid and the water on them, bounded in bytes within the geometry's share
// of the lod memory bound. A tile in a grid's draw list is never evicted.
// Pure bookkeeping: the buffers' GL names are released through their holders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/layers.h"
#include "model/lod_tile_buffers.h"
#include "model/lod_tile_layout.h"
#include "readers/byte_lru.h"

// What a tile's vertices depend on beside its own samples and its owner's
// look: the same-level tiles drawn around it (its edge normals read theirs),
// the coarser tiles drawn across its edges (their normals, its edges'), the
// finer ones with no-data on their facing edge (its skirts avoid it) and the
// depth of its skirts.
struct LodTileVariant {
    uint8_t sameLevelAround = 0;  // bit i: neighbour i of kLodNeighbourOffsets drawn
    double skirtDepth = 0;
    uint64_t coarserLook = 0;  // the coarser tiles across its edges, whose normals its edges take
    uint64_t finerLook = 0;    // the finer tiles along its edges with no-data there, which its skirts avoid
};
inline bool operator==(const LodTileVariant& a, const LodTileVariant& b) {
    return a.sameLevelAround == b.sameLevelAround && a.skirtDepth == b.skirtDepth && a.coarserLook == b.coarserLook &&
           a.finerLook == b.finerLook;
}
inline bool operator!=(const LodTileVariant& a, const LodTileVariant& b) { return !(a == b); }

struct LodTileGeometry {
    uint32_t owner = 0;
    TileKey key;
    LodTileVariant variant;
    std::shared_ptr<const LodTileBuffers> buffers;  // null: the tile draws nothing
    uint64_t used = 0;  // when last used, by the cache's clock
};

struct LodTileGeometryCache {
    struct OwnedKey {
        uint32_t owner;
        TileKey key;
        bool operator==(const OwnedKey& o) const { return owner == o.owner && key == o.key; }
    };
    struct OwnedKeyHash {
        size_t operator()(const OwnedKey& k) const { return TileKeyHash{}(k.key) ^ (size_t{k.owner} * 0x2545F4914F6CDD1Dull); }
    };
    // One variant of one tile; the skirt depth compared by its bits, so that
    // any depth, however computed, finds its own tile again.
    struct VariantKey {
        OwnedKey tile;
        LodTileVariant variant;
        bool operator==(const VariantKey& o) const;
    };
    struct VariantKeyHash {
        size_t operator()(const VariantKey& k) const;
    };
    using Tiles = ByteLru<VariantKey, LodTileGeometry, VariantKeyHash>;
    Tiles tiles;  // every variant of every tile, the most recently used first
    // A tile's variants: a tile on a seam between levels in one view and
    // inside a level in the next is kept both ways, so flying back is free.
    std::unordered_map<OwnedKey, std::vector<Tiles::Place>, OwnedKeyHash> variants;
    std::unordered_map<uint32_t, uint64_t> looks;  // each owner's look its tiles were built with
    std::unordered_map<uint32_t, size_t> ownerBytes;
    uint64_t clock = 0;
    uint32_t nextOwner = 1;
};

// A digest of what colours a tile's vertices: the style's ready ramp and its
// range, the flat colour, and (water) the threshold below which it is dry.
uint64_t lodTileLook(const LayerStyle& style, const Color& color, double threshold = 0);

// A new owner (a lod raster: terrain or the water on it) of tiles in the cache.
uint32_t addTileGeometryOwner(LodTileGeometryCache& cache);
// Forgets every tile of the owner (its buffers go once no draw list holds them).
void dropTileGeometryOwner(LodTileGeometryCache& cache, uint32_t owner);
// The colours an owner's tiles are built with (lodTileLook); a change forgets
// its tiles, built in the old colours.
void setTileGeometryLook(LodTileGeometryCache& cache, uint32_t owner, uint64_t look);

// Variants kept of one tile at most: the least recently used goes first.
constexpr size_t kLodTileVariantsKept = 3;

// The owner's tile of that key built for that variant, or null; marks it used.
const LodTileGeometry* findTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key,
                                        const LodTileVariant& variant);
// Its most recently used variant, or null; marks it used.
const LodTileGeometry* findAnyTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key);
// True when any variant of the tile is built (nothing marked used).
bool holdsTileGeometry(const LodTileGeometryCache& cache, uint32_t owner, TileKey key);
// Keeps a built tile, in place of the same variant if held; beyond
// kLodTileVariantsKept variants the least recently used one not drawn goes.
const LodTileGeometry& keepTileGeometry(LodTileGeometryCache& cache, uint32_t owner, TileKey key,
                                        LodTileVariant variant, std::shared_ptr<const LodTileBuffers> buffers);
// Evicts the least recently used tiles no draw list holds until the cache
// holds at most byteBound (tiles in use stay, even over it).
void fitTileGeometry(LodTileGeometryCache& cache, size_t byteBound);
size_t tileGeometryBytes(const LodTileGeometryCache& cache, uint32_t owner);
