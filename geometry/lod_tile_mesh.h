// The drawn surface of one level-of-detail tile, with skirts hanging from its
// edges inside the raster: each tile is built alone, into buffers of its own.
#pragma once

#include <memory>
#include <vector>

#include "geometry/grid_geometry.h"
#include "geometry/lod_level_samples.h"
#include "model/layers.h"
#include "model/lod_tile_layout.h"
#include "readers/raster_tiles.h"

// The tile's vertices relative to (originX, originY), coloured as a grid is
// (the style's ready ramp over heights, else the flat colour), lit by normals
// that reach into the tiles of the same level drawn around it (`around`;
// others there are ignored); triangles and quads as a grid has them (no line
// sets). skirtDepth 0 hangs no skirts. `coarser`: the drawn tiles of coarser
// levels across its edges, with the tiles drawn around them at their level:
// along such an edge the tile takes their normals, so that its shading meets
// theirs at the seam. `finer`: drawn tiles of finer levels along its edges
// (those whose facing samples hold no-data will do): no skirt hangs where
// their facing samples have no value.
GridGeometry lodTileGeometry(const LodRaster& raster, const LodTileDraw& tile, const std::vector<LodTileDraw>& around,
                             double skirtDepth, const LayerStyle& style, const Color& color, double originX,
                             double originY, const std::vector<LodTileDraw>& coarser = {},
                             const std::vector<LodTileDraw>& finer = {});

// True when a tile holds a sample with a value beside one without (along a
// row or a column): its drawn no-data border may lie off the grid's.
bool hasNoDataBorder(const TileSamples& samples);

// How far a no-data border drawn at a level may lie from where the whole
// grid draws it, in world units: half a block, as each sample with a value
// covers its block whether all its cells have values or few.
double noDataBorderReach(const LodRaster& raster, int32_t level);
