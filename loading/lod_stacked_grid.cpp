/*
 * Decides whether an add grid can be drawn on the tiles of the scene's first grid with cells. It
 * opens the add grid's file as a tiled raster and compares its placement exactly with that grid's.
 * On a match the grid takes the base's placement and is marked stacked, with no values read.
 */
#include "loading/lod_stacked_grid.h"

#include <limits>

#include "model/messages.h"
#include "readers/raster_tiles.h"

StackedOpen openStackedOnLod(GridLayer& grid, const SceneLayers& layers) {
    const GridLayer* base = nullptr;
    // Only the first grid with values or lod and a positive size counts. A non-lod first grid
    // sends the add grid to the window.
    for (const GridLayer& earlier : layers.grids)
        if ((earlier.values || earlier.lod) && earlier.width > 0 && earlier.height > 0) {
            base = &earlier;
            break;
        }
    if (!base || !base->lod) return StackedOpen::inWindow;
    emitMessage(MessageKind::Note, "%s\n", grid.path.c_str());
    TiledRaster raster;
    if (!openTiledRaster(grid.path, raster)) return StackedOpen::failed;
    const LodRaster& r = raster.layout;
    // Exact comparisons, so any difference in size, origin or cell size refuses stacking.
    if (r.width != base->width || r.height != base->height || r.xll != base->xll || r.yll != base->yll ||
        r.cellSize != base->cellSize) {
        emitMessage(MessageKind::Problem, "grid %s is not placed as the lod grid %s: drawn in the window\n",
                    grid.path.c_str(), base->path.c_str());
        return StackedOpen::inWindow;
    }
    grid.width = base->width;
    grid.height = base->height;
    grid.cellSize = base->cellSize;
    grid.xll = base->xll;
    grid.yll = base->yll;
    grid.noData = std::numeric_limits<double>::quiet_NaN();  // tiles carry NaN where the file has no value
    grid.stackedOnLod = true;
    return StackedOpen::onTiles;
}
