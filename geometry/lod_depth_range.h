// How far the level-of-detail terrain reaches from the eye: the frame's far
// plane must take it in, as the whole raster is drawn from any distance.
#pragma once

#include "model/context.h"

// Distance from the eye to the farthest corner of the boxes of the grids
// drawn through the tile tree (their extent and, as drawn, the height range
// of their root tile widened by its error); 0 when there is none.
double lodTerrainFarthest(const ViewerContext& ctx);
