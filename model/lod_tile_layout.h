// The layout of level-of-detail tiles over a raster: which tiles exist and
// which samples each holds. Shared by the tile reader and the tile tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Quads along one side of a tile; a tile holds kTileQuads + 1 samples a side.
constexpr int32_t kTileQuads = 64;

struct TileKey {
    int32_t level = 0;  // samples every 2^level-th cell
    int32_t tx = 0, ty = 0;
};
inline bool operator==(TileKey a, TileKey b) { return a.level == b.level && a.tx == b.tx && a.ty == b.ty; }
inline bool operator<(TileKey a, TileKey b) {
    if (a.level != b.level) return a.level < b.level;
    if (a.ty != b.ty) return a.ty < b.ty;
    return a.tx < b.tx;
}
struct TileKeyHash {
    size_t operator()(TileKey k) const {
        return (static_cast<size_t>(k.level) * 0x9E3779B97F4A7C15ull) ^ (static_cast<size_t>(k.ty) << 32) ^
               static_cast<size_t>(static_cast<uint32_t>(k.tx));
    }
};

// The raster the tree is laid over: nodes (cell centres) in columns and rows.
// Rows are counted from the north edge, as the file stores them, so that a
// level's blocks are the pixels of the file's overviews; the south-west node
// lies at (xll, yll), row r at y = yll + (height - 1 - r) * cellSize.
struct LodRaster {
    int64_t width = 0, height = 0;
    double xll = 0, yll = 0, cellSize = 1;
};

// Samples along one axis of n nodes at a level: one per block of 2^level cells.
int64_t levelSamples(int64_t n, int32_t level);
// Tiles along one axis of n nodes at a level (at least 1).
int64_t levelTiles(int64_t n, int32_t level);
// The coarsest level: the first whose one tile covers the raster.
int32_t rootLevel(const LodRaster& raster);
// Node coordinate (fractional column or row) of sample p along an axis of n
// nodes: the centre of its block; a sample on a tile edge sits on the edge's
// node (p x 2^level), the last one on the border.
double samplePosition(int64_t n, int32_t level, int64_t p);

// The samples a tile holds: columns p0 .. p0 + columns - 1 and rows q0 ..
// q0 + rows - 1 of its level (rows north first).
struct TileSpan {
    int64_t p0 = 0, q0 = 0;
    int32_t columns = 0, rows = 0;
};
TileSpan tileSpan(const LodRaster& raster, TileKey key);
// The tiles of the level below that cover a tile (one to four).
std::vector<TileKey> tileChildren(const LodRaster& raster, TileKey key);

