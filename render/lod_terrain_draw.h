// Grids drawn through the level-of-detail tile tree: the tiles a view needs,
// read, each built into buffers of its own and kept (a view that changes a few
// tiles builds only those); the frame draws them in the grid's place.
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

struct LodTileGeometryCache;
// The built tiles of every lod raster (made on first use), with the raster
// made one of their owners.
LodTileGeometryCache& lodTileGeometryOf(ViewerContext& ctx, LodTerrain& raster);
// What the built tiles may hold: the geometry's share of the lod bound (and
// of the memory available); the tiles in view stay even over it.
size_t lodTileGeometryBound(const LodSettings& lod);

// Selects the grid's tiles for the camera and an image viewportHeight pixels
// high and draws them, building and uploading those not built yet. Waiting
// for tiles, every tile of the view is read and built first (so a frame is
// the same on every run); else, with a loader, what is not loaded is asked of
// it, and what is not loaded or beyond the few tiles a frame builds is drawn
// meanwhile by a coarser tile. Returns the greatest z drawn when the tiles
// drawn changed or when forced, else -1 (and -1 when nothing is drawn).
float buildLodGridGeometry(ViewerContext& ctx, GridLayer& grid, int viewportHeight, bool force,
                           bool waitForTiles = true);

// Brings every lod grid up to the current view before a frame is drawn;
// nothing without lod. The water on them follows (refreshLodWater), as it
// stands on the tiles chosen here.
void refreshLodTerrain(ViewerContext& ctx, int viewportHeight, bool waitForTiles = true);

// A lod grid's loader still has tiles to read or hand over, or tiles of its
// view wait to be built.
bool lodTilesPending(ViewerContext& ctx);
// Tiles have arrived, or wait to be built, that the next frame would draw.
bool lodTilesArrived(ViewerContext& ctx);
