// Series files and stacked grids over terrain drawn through the tile tree:
// what their preparation needs of the terrain, and what the probe reads of
// them from their files.
#pragma once

#include <string>
#include <vector>

#include "geometry/lod_water.h"
#include "model/context.h"

// The lod terrain an "add" series stacks on, taken on the GL thread: a file of
// the same placement is drawn on the tiles it draws now; any other file is
// stacked on cells read from the terrain's file and drawn in the window.
struct LodSeriesBase {
    bool present = false;  // the base grid draws through the tile tree
    std::string path;      // the base's file
    LodRaster layout;      // its placement
    std::vector<LodGroundTile> ground;  // the tiles it drew last, with their samples
    std::shared_ptr<TileCache> tiles;  // the series water's tiles, a quarter of the lod bound
};

// The base of a stacking series when it draws through the tile tree.
LodSeriesBase lodSeriesBase(const ViewerContext& ctx, const GridLayer& base);

struct SeriesRequest;
struct PreparedSeries;

// Prepares a file of the same placement as the request's lod base: opens it,
// resolves an "auto" range from the file, reads its tiles of the ground's keys
// and builds the water on them. False when the request has no lod base or the
// file is placed otherwise (with one line saying it is drawn in the window):
// the caller then reads it whole. A file GDAL cannot open is prepared
// unreadable (true, with the reader's line).
bool prepareLodWaterFile(const SeriesRequest& request, PreparedSeries& prepared);

// The probe text of water on lod terrain at an absolute point, as a stacked
// grid gives it: the file's own value, then "stacked" and the height it is
// drawn at (the base file's value added) or no-data.
std::string lodWaterProbeText(const ViewerContext& ctx, const GridLayer& grid, double x, double y, bool& inside);
