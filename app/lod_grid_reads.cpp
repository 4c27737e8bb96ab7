/*
 * Answers what a lod grid needs from its file instead of from memory. valuesInFile tells which
 * grids these are. lodWindowTop, lodGridRange and lodProbeText give a window maximum, a value
 * range and a probe text from the tile raster or the file.
 */
#include "app/lod_grid_reads.h"

#include <cmath>

#include "geometry/grid_geometry.h"
#include "geometry/lod_terrain.h"
#include "readers/cell_reader.h"
#include "readers/cell_lookup.h"
#include "readers/raster_window.h"
#include "render/lod_terrain_draw.h"

bool valuesInFile(const GridLayer& grid) { return grid.lod && !grid.values && grid.width > 0 && grid.height > 0; }

float lodWindowTop(ViewerContext& ctx, GridLayer& grid, const WindowSquare& square) {
    // The result is −1 when the grid is not drawn through lod, or when the window's maximum is
    // NaN. The square is turned into cell bounds by gridWindow.
    if (!drawsThroughLod(ctx, grid)) return -1.0f;
    const GridWindow w =
        gridWindow(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, square.x0, square.y0, square.side, square.side);
    const double top = rasterWindowMaximum(grid.lodTerrain->raster, w.i0, w.i1, w.j0, w.j1);
    return std::isnan(top) ? -1.0f : static_cast<float>(top);
}

ValueRange lodGridRange(const GridLayer& grid) {
    ValueRange range;
    TiledRaster raster;
    // The raster already open is reused when it is readable; otherwise the file is opened, and if
    // that fails the range stays invalid.
    if (grid.lodTerrain && grid.lodTerrain->readable)
        raster = grid.lodTerrain->raster;
    else if (!openTiledRaster(grid.path, raster))
        return range;
    range.valid = rasterValueRange(raster, range.min, range.max);
    return range;
}

std::string lodProbeText(const GridLayer& grid, double x, double y, bool& inside) {
    inside = false;
    // The extent check comes first, so a point outside the grid needs no file read.
    CellIndex cell = cellAt(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, x, y);
    if (!cell.inside) return "outside";
    CellRead read;
    std::string error;
    if (!readCellAt(grid.path, x, y, read, error) || !read.inside) return "unreadable";
    inside = true;
    return read.noData ? "no-data" : shortestFloatText(read.value);
}
