// Water stacked on level-of-detail terrain, drawn on the tiles the terrain
// drew last: built and uploaded into the water grid's own buffers, which the
// frame draws as it draws any stacked grid (with the stacked layer's depth
// rule).
#pragma once

#include <vector>

#include "geometry/lod_water.h"
#include "model/context.h"

// The base grid when it draws through the tile tree; null otherwise.
GridLayer* lodWaterBase(ViewerContext& ctx);

// True when the grid is water on lod terrain (stackedOnLod) and the base
// draws through the tile tree; the first ask opens the grid's file.
bool drawsAsLodWater(ViewerContext& ctx, GridLayer& grid);

// The tiles the terrain drew last, with their samples and errors.
std::vector<LodGroundTile> lodGroundTiles(LodTerrain& terrain);

// Builds the water on the base's drawn tiles and uploads it. Unless forced,
// nothing is done when it was built for those tiles. Returns the greatest z
// drawn, or -1 when nothing was built (a wholly dry view draws nothing).
float buildLodWaterGeometry(ViewerContext& ctx, GridLayer& grid, bool force);

// Geometry made elsewhere (a series file prepared on a worker) for the tiles
// in grid.lodWater->builtFor: uploaded when the terrain still draws those
// tiles, else built again for the tiles it draws now.
float installLodWaterGeometry(ViewerContext& ctx, GridLayer& grid, GridGeometry& prepared);

// Brings every water grid up to the tiles its terrain draws now.
void refreshLodWater(ViewerContext& ctx);
