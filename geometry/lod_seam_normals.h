// The normals of a lod tile's vertices: by the grid's rule over its level's
// samples, but on an edge that meets a drawn tile of a coarser level, that
// tile's own normals along the edge, spread as its triangles spread them, so
// that the shading is the same on both sides of the seam (and the finer
// tile's own roughness begins a cell inside it).
#pragma once

#include <vector>

#include "geometry/lod_level_samples.h"

struct LodSeamNormals {
    const LodLevelSamples* own = nullptr;  // the tile's level, its tile and those around it
    TileKey key;
    TileKey across[4];                     // by edge of kLodNeighbourOffsets (level -1: none)
    std::vector<LodLevelSamples> coarser;  // the samples of each coarser level across
};

// For the tile `key` drawn over `own`; `coarser` gives the drawn coarser tiles
// across its edges with the tiles drawn around them at their level (others
// are ignored).
LodSeamNormals lodSeamNormals(const LodLevelSamples& own, TileKey key, const std::vector<LodTileDraw>& coarser);

// The normal of the tile's sample (p, q) of height z.
LodVec3 lodSeamNormal(const LodSeamNormals& normals, int64_t p, int64_t q, float z);
