// Lod tiles in GL buffers of their own: one tile's geometry uploaded, and a
// grid handed the tiles it draws (in place of its own buffers). Needs a
// current GL context.
#pragma once

#include <memory>
#include <vector>

#include "geometry/grid_geometry.h"
#include "model/context.h"
#include "model/lod_tile_buffers.h"
#include "model/lod_tile_layout.h"

// The tile's geometry in new buffers; null when it has no vertex or failed.
std::shared_ptr<const LodTileBuffers> uploadLodTile(const GridGeometry& g);

// Makes the tiles the grid's drawing (counts summed into the grid's). When
// they differ from the grid's last ones, or forced, it also records the
// build as a grid upload does (the scene's top, the window centre at the
// raster's, the ramp texture) and returns the greatest z drawn (-1 with no
// tile); else returns -1.
float installLodTiles(ViewerContext& ctx, GridLayer& grid, std::vector<std::shared_ptr<const LodTileBuffers>> tiles,
                      const LodRaster& raster, bool force);
