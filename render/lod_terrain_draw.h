// Grids drawn through the level-of-detail tile tree: the tiles a view needs,
// read and built into the grid's own buffers, which the frame draws as it
// draws any grid.
#pragma once

#include "model/context.h"

// True when lod is on and the grid is a plain grid line of the scene (no
// "add"; no series file) whose file opens for tile reading; the first ask
// opens it and reads its tree.
bool drawsThroughLod(ViewerContext& ctx, GridLayer& grid);

// Selects the grid's tiles for the camera and an image viewportHeight pixels
// high, reads every one of them (the frame waits for its tiles), builds and
// uploads them. Unless forced, nothing is done when the tiles are those of the
// last build. Returns the greatest z drawn, or -1 when nothing was built.
float buildLodGridGeometry(ViewerContext& ctx, GridLayer& grid, int viewportHeight, bool force);

// Brings every lod grid up to the current view before a frame is drawn;
// nothing without lod.
void refreshLodTerrain(ViewerContext& ctx, int viewportHeight);
