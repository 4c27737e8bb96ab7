// With a "legend" line (or --legend): which two ramp-coloured layers get a
// legend, so terrain by elevation and water by depth each show their own.
#pragma once

#include "model/context.h"

// The ramp-coloured grids, vector fields and tif_dirs as they stand now,
// ordered by their ramp line in the scene (the layer line above it sets the
// order); a series file shown in a grid counts in its tif_dir's place, with
// its own range, and the tif_dir then not again. The first gets the legend
// in the corner (ctx.view.legend), the second the legend beside it
// (ctx.view.secondLegend); a third and later get none. Both window-scale
// images are rebuilt; the legend's on/off (key l) stays as it was.
void chooseLegendPair(ViewerContext& ctx);
