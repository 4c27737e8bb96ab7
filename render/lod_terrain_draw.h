// Grids drawn through the level-of-detail tile tree: the tiles a view needs,
// read and built into the grid's own buffers, which the frame draws as it
// draws any grid.
#pragma once

#include <memory>

#include "model/context.h"

// True when lod is on and the grid is a plain grid line of the scene (no
// "add"; no series file) whose file opens for tile reading; the first ask
// opens it, reads its tree and, in the viewer, starts its loader.
bool drawsThroughLod(ViewerContext& ctx, GridLayer& grid);

// The tile cache every lod raster of the scene shares (one memory bound for
// all of them); made on first use.
std::shared_ptr<TileCache> lodTileCache(ViewerContext& ctx);

// Selects the grid's tiles for the camera and an image viewportHeight pixels
// high, builds and uploads them. Waiting for tiles, every tile of the view is
// read first (so a frame is the same on every run); else, with a loader, what
// is not loaded is asked of it and drawn meanwhile by a loaded coarser tile.
// Unless forced, nothing is done when the tiles are those of the last build.
// Returns the greatest z drawn, or -1 when nothing was built.
float buildLodGridGeometry(ViewerContext& ctx, GridLayer& grid, int viewportHeight, bool force,
                           bool waitForTiles = true);

// Brings every lod grid up to the current view before a frame is drawn;
// nothing without lod.
void refreshLodTerrain(ViewerContext& ctx, int viewportHeight, bool waitForTiles = true);

// A lod grid's loader still has tiles to read or hand over.
bool lodTilesPending(ViewerContext& ctx);
// Tiles have arrived that the next frame would draw.
bool lodTilesArrived(ViewerContext& ctx);
