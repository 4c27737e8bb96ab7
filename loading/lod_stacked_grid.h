// An "add" grid line stacked on a grid drawn through the tile tree: when both
// files share one placement, the add grid is drawn on the terrain's tiles and
// its values stay in its file, as the terrain's do.
#pragma once

#include "model/context.h"

enum class StackedOpen {
    inWindow,  // no lod base, or placed otherwise: read whole and drawn in the window
    onTiles,   // placed as the lod base: drawn on its tiles, values left in the file
    failed,    // GDAL cannot open the file (its line printed): the grid stays empty
};

// Whether the scene's base so far (its first grid with cells) is a lod grid
// whose placement the add grid's file shares. onTiles gives the grid that
// placement, stackedOnLod and no values; the path is printed as a raster read
// prints it. A file placed otherwise gets one line saying it is drawn in the
// window (and is then read as any grid).
StackedOpen openStackedOnLod(GridLayer& grid, const SceneLayers& layers);
