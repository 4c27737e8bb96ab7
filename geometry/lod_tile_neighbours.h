// What a drawn lod tile's surface depends on among the other tiles drawn with
// it: the same-level tiles around it, whose samples its edge normals read,
// and the errors of the tiles across its edges, which its skirts must reach.
// Both follow the tiles near it only, so a change of tiles elsewhere leaves
// its built surface valid.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/lod_tile_layout.h"
#include "readers/raster_tiles.h"

// The eight same-level neighbours of a tile, as (dx, dy) in tiles (y south).
constexpr int kLodNeighbourOffsets[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

struct LodTileSurroundings {
    uint8_t sameLevelAround = 0;  // bit i: neighbour i of kLodNeighbourOffsets is drawn with samples
    // Neighbours of other levels differ at their seam by at most both their
    // errors: the tile's own error and the largest of the tiles across its
    // edges (0 for a tile with none).
    double skirtDepth = 0;
    // Across each edge (i of the first four offsets), the drawn tile of a
    // coarser level whose normals the tile's edge takes (level -1: none).
    TileKey coarserAcross[4] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
    // What those normals depend on: each such tile's level and the
    // same-level tiles drawn around it (as sameLevelAround), 16 bits an edge.
    uint64_t coarserLook = 0;
    // The drawn tiles of finer levels along its edges: where their ground
    // ends at a no-data border, no skirt of the tile hangs over their no-data.
    std::vector<TileKey> finerAcross;
};

// For each drawn tile (the drawn list covers the raster once), in its order.
// hasSamples tells a drawn tile that has samples to draw; errorOf gives a
// drawn tile's error (world units).
std::vector<LodTileSurroundings> lodTileSurroundings(const LodRaster& raster, const std::vector<TileKey>& drawn,
                                                     const std::function<bool(TileKey)>& hasSamples,
                                                     const std::function<double(TileKey)>& errorOf);

// The samples of a finer tile on its edge that faces a tile beside it hold
// no-data.
bool facingEdgeHasNoData(const LodRaster& raster, TileKey finer, const TileSamples& samples, TileKey tile);

// The same-level neighbour i of a tile (it may lie outside the raster).
inline TileKey lodNeighbour(TileKey key, int i) {
    return {key.level, key.tx + kLodNeighbourOffsets[i][0], key.ty + kLodNeighbourOffsets[i][1]};
}
