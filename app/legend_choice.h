// Which ramp-coloured layer the legend shows, and its window-scale image. By
// default one legend follows the last layer coloured; with a "legend" line
// (or --legend) two ramp-coloured layers get one each, so terrain by
// elevation and water by depth each show their own.
#pragma once

#include "model/context.h"

// The legend shows the style of the last ramp-coloured grid, else the last
// such mesh, else the first such vector field, else the first such tif_dir;
// nothing without one. With a "legend" line, chooseLegendPair chooses.
void chooseLegend(ViewerContext& ctx);

// Points the legend at style (when it has a ready ramp) and rebuilds its
// window-scale image; a style without a ramp leaves the legend as it was.
void setLegendFrom(ViewerContext& ctx, const LayerStyle& style);

// Rebuilds the legend's window-scale image from its ramp, range and label.
void refreshLegend(ViewerContext& ctx);
void refreshLegendImage(LegendState& legend);

// The ramp-coloured grids, vector fields and tif_dirs as they stand now,
// ordered by their ramp line in the scene (the layer line above it sets the
// order); a series file shown in a grid counts in its tif_dir's place, with
// its own range, and the tif_dir then not again. The first gets the legend
// in the corner (ctx.view.legend), the second the legend beside it
// (ctx.view.secondLegend); a third and later get none. Both window-scale
// images are rebuilt; the legend's on/off (key l) stays as it was.
void chooseLegendPair(ViewerContext& ctx);
