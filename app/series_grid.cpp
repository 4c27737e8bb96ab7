#include "app/series_grid.h"

#include "app/batch_shots.h"
#include "app/navigation.h"

GridLayer& seriesGrid(ViewerContext& ctx, const TifDirSource& source, const std::string& name) {
    std::vector<GridLayer>& grids = ctx.layers.grids;
    if (grids.size() >= 2) return replaceLastGrid(ctx, source, name);
    const GridLayer& terrain = grids.back();
    GridLayer grid;
    grid.path = source.folder + "/" + name;
    grid.color = source.color;
    grid.add = source.add;
    copyDisplaySwitches(grid, terrain);
    grid.style = source.style;
    if (source.style.startMode >= 0) setGridMode(grid, source.style.startMode);
    grids.push_back(grid);
    return grids.back();
}
