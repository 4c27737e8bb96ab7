// The viewer's watch on tiles loading for lod grids: while a loader has work,
// a GLUT timer looks for arrived tiles and redraws the window when some came,
// so a coarser tile gives way to its children without a key or mouse event.
#pragma once

#include "model/context.h"

// After a window frame: sets the timer when tiles are still on their way and
// none is set. Runs on the GL thread.
void watchLodTiles(ViewerContext& ctx);
