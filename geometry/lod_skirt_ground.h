// Where a lod tile's skirt may hang: not over the no-data of a finer tile
// across its edge, where nothing hides it and it would stand as a wall at the
// no-data border.
#pragma once

#include <vector>

#include "geometry/lod_level_samples.h"

struct LodFinerGround {
    const LodRaster& raster;
    TileKey key;                           // the tile whose skirts hang
    const std::vector<LodTileDraw>& finer;  // drawn finer tiles along its edges (others are ignored)
};

// True when a finer tile on the tile's side `side` (of kLodNeighbourOffsets)
// has no value at a sample of its facing edge from a to b (node coordinates
// along the seam).
bool lodFinerBare(const LodFinerGround& ground, int side, double a, double b);
