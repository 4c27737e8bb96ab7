// Water stacked on level-of-detail terrain, built on the terrain's own tiles:
// each water vertex stands on the ground sample of the tile it belongs to, so
// the water follows the surface that is drawn under it, whatever the level.
#pragma once

#include <memory>
#include <vector>

#include "geometry/grid_geometry.h"
#include "model/layers.h"
#include "model/lod_tile_layout.h"
#include "readers/raster_tiles.h"

// One drawn terrain tile and the water file's samples of the same key.
struct LodWaterTile {
    TileKey key;
    std::shared_ptr<const TileSamples> ground;
    std::shared_ptr<const TileSamples> depth;
};

// A node is wet where ground and depth both have a value and the depth is at
// least threshold (the stacking rule of an "add" grid); it is drawn at ground
// + depth and coloured by the depth (the style's ready ramp, with ramp
// coordinates for per-pixel colour; else the flat colour). Dry nodes get no
// vertex. Normals follow the grid's rule over the stacked heights of the same
// level, across tile edges. skirtDepth > 0 hangs a skirt of that depth from
// tile edges inside the raster, closing the step to a neighbour of another
// level. Positions are relative to (originX, originY); triangles and quads
// as a grid has them (no line sets).
GridGeometry lodWaterGeometry(const LodRaster& raster, const std::vector<LodWaterTile>& tiles, double threshold,
                              double skirtDepth, const LayerStyle& style, const Color& color, double originX,
                              double originY);
