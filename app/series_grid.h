// The grid a series file is shown in, for the viewer's stepping and the
// headless renderer alike.
#pragma once

#include <string>

#include "model/context.h"

// With two or more grids the last one is replaced, exactly as batch shots do
// (replaceLastGrid, app/batch_shots.h). With only one grid (the terrain) a
// new grid is appended instead, so the series is drawn over the terrain; it
// takes the terrain's display mode. The grid is fresh: no values, no
// buffers, path = folder/name. Needs at least one grid.
GridLayer& seriesGrid(ViewerContext& ctx, const TifDirSource& source, const std::string& name);
