// The drawn surface of level-of-detail tiles: one grid geometry holding every
// tile of a view, with skirts hanging from tile edges inside the raster.
#pragma once

#include <memory>
#include <vector>

#include "geometry/grid_geometry.h"
#include "model/layers.h"
#include "model/lod_tile_layout.h"
#include "readers/raster_tiles.h"

struct LodTileDraw {
    TileKey key;
    std::shared_ptr<const TileSamples> samples;
};

// Vertices relative to (originX, originY), coloured as a grid is (the style's
// ready ramp over heights, else the flat colour), lit by normals that reach
// into neighbouring tiles of the same level; triangles and quads as a grid
// has them (no line sets). skirtDepth 0 hangs no skirts.
GridGeometry lodTileGeometry(const LodRaster& raster, const std::vector<LodTileDraw>& tiles, double skirtDepth,
                             const LayerStyle& style, const Color& color, double originX, double originY);

// True when a tile holds a sample with a value beside one without (along a
// row or a column): its drawn no-data border may lie off the grid's.
bool hasNoDataBorder(const TileSamples& samples);

// How far a no-data border drawn at a level may lie from where the whole
// grid draws it, in world units: half a block, as each sample with a value
// covers its block whether all its cells have values or few.
double noDataBorderReach(const LodRaster& raster, int32_t level);
