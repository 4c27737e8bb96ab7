// What the program needs of a grid drawn through the tile tree, read from its
// file as it is needed (it holds no values of its own).
#pragma once

#include <string>

#include "model/context.h"
#include "model/scene_setup.h"
#include "readers/series_range.h"

// True for a grid whose values stay in its file (a lod grid that opened).
bool valuesInFile(const GridLayer& grid);

// The greatest height in the square, as the window drawing of the same grid
// would find it (the camera's start height rule); -1 when none.
float lodWindowTop(ViewerContext& ctx, GridLayer& grid, const WindowSquare& square);

// The grid's value range, from the file's coarsest fitting overview.
ValueRange lodGridRange(const GridLayer& grid);

// The probe text of a lod grid at an absolute point: the file's own value.
std::string lodProbeText(const GridLayer& grid, double x, double y, bool& inside);
