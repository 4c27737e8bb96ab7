// Colour by value at start-up and per batch frame: the range each ramp-styled
// layer uses, its 256-entry table, the values it colours, the start modes and
// the scene-wide light and exaggeration. The legend is app/legend_choice's.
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
// each). The legend is not built here (app/legend_choice.h).
void applySceneStyle(const SceneDescription& scene, ViewerContext& ctx);

// The lowest height of every grid (no-data left out), mesh node and vector
// vertex; 0 for a scene without any.
double lowestPoint(const SceneLayers& layers);
