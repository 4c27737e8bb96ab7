// Colour by value at start-up and per batch frame: the range each ramp-styled
// layer uses, its 256-entry table, the values it colours, the legend, the
// start modes and the scene-wide light and exaggeration.
#pragma once

#include <string>

#include "model/context.h"
#include "readers/series_range.h"
#include "scene/scene_parser.h"

// Fills style.min/max (Auto: from own; Series: from seriesRange, which the
// caller computed over the tif_dir's files; Fixed: as written) and the ramp
// table (a built-in ramp, or the colour file resolved over that range). On
// failure (no value in the range, an unreadable colour file) the layer keeps
// its flat colour: hasRamp is cleared and message gets one line naming the
// scene line. Returns whether the ramp is ready.
bool resolveStyleRamp(LayerStyle& style, const ValueRange& own, const ValueRange& series, std::string& message);

// An "add" grid with a ramp is coloured by its own value: keeps a copy of its
// values before stacking in colourValues. Other grids are left alone.
void keepOwnValues(GridLayer& grid);

// After loading, before stacking: own values kept, ranges and tables
// resolved (series ranges read once over each tif_dir's files), start modes
// set, light and exaggeration taken over, refused ramps reported (one line
// each). The legend is not built here (refreshLegend).
void applySceneStyle(const SceneDescription& scene, ViewerContext& ctx);

// The legend shows the style of the last ramp-coloured grid, else the last
// such mesh, else the first such vector field, else the first such tif_dir;
// nothing without one. With a "legend" line, chooseLegendPair chooses
// (app/legend_choice.h).
void chooseLegend(ViewerContext& ctx);

// Points the legend at style (when it has a ready ramp) and rebuilds its
// window-scale image; a style without a ramp leaves the legend as it was.
void setLegendFrom(ViewerContext& ctx, const LayerStyle& style);

// Rebuilds the legend's window-scale image from its ramp, range and label.
void refreshLegend(ViewerContext& ctx);
void refreshLegendImage(LegendState& legend);

// The lowest height of every grid (no-data left out), mesh node and vector
// vertex; 0 for a scene without any.
double lowestPoint(const SceneLayers& layers);
