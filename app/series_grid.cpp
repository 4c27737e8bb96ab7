#include "app/series_grid.h"

#include "app/batch_shots.h"

GridLayer& seriesGrid(ViewerContext& ctx, const TifDirSource& source, const std::string& name) {
    std::vector<GridLayer>& grids = ctx.layers.grids;
    if (grids.size() >= 2) {
        GridLayer& replaced = replaceLastGrid(ctx, source, name);
        replaced.add = source.add;  // read by the probe only, never by drawing
        return replaced;
    }
    const GridLayer& terrain = grids.back();
    GridLayer grid;
    grid.path = source.folder + "/" + name;
    grid.color = source.color;
    grid.add = source.add;
    grid.displayMode = terrain.displayMode;
    grid.showPoints = terrain.showPoints;
    grid.showRowLines = terrain.showRowLines;
    grid.showColumnLines = terrain.showColumnLines;
    grid.showTriangles = terrain.showTriangles;
    grid.showQuads = terrain.showQuads;
    grids.push_back(grid);
    return grids.back();
}
