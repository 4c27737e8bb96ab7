/*
 * Finds, for each drawn tile, which same-level tiles around it are drawn with samples and which
 * drawn tiles of other levels lie across its four edges. It also checks a finer tile's facing
 * samples for no-data. Tiles of different levels are compared by their extent in level-0 tile
 * indices. lodTileSurroundings builds a set of the drawn keys once, then from each edge neighbour
 * climbs with tileParent or descends with tileChildren until it meets drawn tiles, whose errors
 * set the skirt depth.
 */
#include "geometry/lod_tile_neighbours.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "geometry/lod_tile_tree.h"

namespace {

bool tileExists(const LodRaster& raster, TileKey k) {
    // lodNeighbour yields keys with a negative index or one past the level's tile count at the
    // raster's borders; those lie outside the raster.
    return k.tx >= 0 && k.ty >= 0 && k.tx < levelTiles(raster.width, k.level) &&
           k.ty < levelTiles(raster.height, k.level);
}

// Level-0 tile index where a tile starts or ends (one past) along an axis.
int64_t startOf(int32_t t, int32_t level) { return static_cast<int64_t>(t) << level; }
// At level 2, tile 3 spans level-0 tiles 12 up to 16, so level-0 tile 11 ends where it starts.
int64_t endOf(int32_t t, int32_t level) { return static_cast<int64_t>(t + 1) << level; }

// True when a tile under the neighbour lying (dx, dy) from a tile runs along
// the neighbour's side that faces the tile.
bool alongFacingSide(TileKey under, TileKey neighbour, int dx, int dy) {
    // A neighbour east of the tile (dx 1) faces it with its west side, so a descendant on that
    // side must start where the neighbour starts; dy 1 is south, facing with its north rows, and
    // the last case covers dy -1.
    if (dx > 0) return startOf(under.tx, under.level) == startOf(neighbour.tx, neighbour.level);
    if (dx < 0) return endOf(under.tx, under.level) == endOf(neighbour.tx, neighbour.level);
    if (dy > 0) return startOf(under.ty, under.level) == startOf(neighbour.ty, neighbour.level);
    return endOf(under.ty, under.level) == endOf(neighbour.ty, neighbour.level);
}

// Bit i: neighbour i of the tile is drawn with samples.
uint8_t drawnAround(const LodRaster& raster, TileKey key, const std::unordered_set<TileKey, TileKeyHash>& drawing,
                    const std::function<bool(TileKey)>& hasSamples) {
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        const TileKey n = lodNeighbour(key, i);
        if (tileExists(raster, n) && drawing.count(n) && hasSamples(n)) bits |= uint8_t(1u << i);
    }
    return bits;
}

}  // namespace

std::vector<LodTileSurroundings> lodTileSurroundings(const LodRaster& raster, const std::vector<TileKey>& drawn,
                                                     const std::function<bool(TileKey)>& hasSamples,
                                                     const std::function<double(TileKey)>& errorOf) {
    const std::unordered_set<TileKey, TileKeyHash> drawing(drawn.begin(), drawn.end());
    const int32_t top = rootLevel(raster);
    std::vector<LodTileSurroundings> found;
    found.reserve(drawn.size());
    std::vector<TileKey> below;
    for (const TileKey& key : drawn) {
        LodTileSurroundings s;
        s.sameLevelAround = drawnAround(raster, key, drawing, hasSamples);
        double across = 0;
        bool any = false;
        auto meet = [&](TileKey k) {
            across = std::max(across, errorOf(k));
            any = true;
        };
        // Across each edge: the neighbour itself, its drawn ancestor, or its
        // drawn descendants along the edge (the drawn tiles cover the raster once).
        for (int i = 0; i < 4; ++i) {
            const TileKey n = lodNeighbour(key, i);
            if (!tileExists(raster, n)) continue;
            if (drawing.count(n)) {
                meet(n);
                continue;
            }
            // With no drawn same-level neighbour, look up to the root for a drawn ancestor;
            // failing that, the drawn tiles covering the raster once means drawn descendants cover
            // the neighbour.
            bool coarser = false;
            TileKey at = n;
            while (at.level < top && !coarser) {
                at = tileParent(raster, at);
                coarser = drawing.count(at) > 0;
            }
            if (coarser) {
                meet(at);
                if (hasSamples(at)) {
                    s.coarserAcross[i] = at;
                    // Edge i gets 16 bits, with the ancestor's level plus one in bits 8 to 15 and
                    // its drawnAround bits in 0 to 7; the level is at least 1, so a recorded edge
                    // never packs to zero. For example, level 3 with neighbours 0 and 2 drawn, on
                    // edge 1, gives (4 << 8 | 5) << 16.
                    const uint64_t look = uint64_t(at.level + 1) << 8 | drawnAround(raster, at, drawing, hasSamples);
                    s.coarserLook |= look << (16 * i);
                }
                continue;
            }
            // Depth-first through the neighbour's descendants on its side facing the tile: a drawn
            // one ends its branch, an undrawn one is opened further. below is reused across edges
            // and tiles.
            below.assign(1, n);
            while (!below.empty()) {
                const TileKey at = below.back();
                below.pop_back();
                for (const TileKey& child : tileChildren(raster, at)) {
                    if (!alongFacingSide(child, n, kLodNeighbourOffsets[i][0], kLodNeighbourOffsets[i][1])) continue;
                    if (drawing.count(child)) meet(child), s.finerAcross.push_back(child);
                    else below.push_back(child);
                }
            }
        }
        s.skirtDepth = any ? errorOf(key) + across : 0;
        found.push_back(s);
    }
    return found;
}

bool facingEdgeHasNoData(const LodRaster& raster, TileKey finer, const TileSamples& samples, TileKey tile) {
    const TileSpan span = tileSpan(raster, finer);
    if (span.columns < 1 || span.rows < 1 || samples.values.size() != size_t(span.columns) * size_t(span.rows))
        return false;
    int32_t column = -1, row = -1;  // the facing column or row of the finer tile's samples
    // The finer tile lies west of the tile when its level-0 end meets the tile's start, so its
    // last column faces it; east, north and south follow alike, and a tile sharing no such edge
    // gives false.
    if (endOf(finer.tx, finer.level) == startOf(tile.tx, tile.level)) column = span.columns - 1;
    else if (startOf(finer.tx, finer.level) == endOf(tile.tx, tile.level)) column = 0;
    else if (endOf(finer.ty, finer.level) == startOf(tile.ty, tile.level)) row = span.rows - 1;
    else if (startOf(finer.ty, finer.level) == endOf(tile.ty, tile.level)) row = 0;
    else return false;
    const int32_t count = column >= 0 ? span.rows : span.columns;
    for (int32_t k = 0; k < count; ++k) {
        const size_t at = column >= 0 ? size_t(k) * span.columns + column : size_t(row) * span.columns + k;
        if (std::isnan(samples.values[at])) return true;
    }
    return false;
}
