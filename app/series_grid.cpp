#include "app/series_grid.h"

#include "app/batch_shots.h"
#include "app/navigation.h"

GridLayer& seriesGrid(ViewerContext& ctx, const TifDirSource& source, const std::string& name) {
    std::vector<GridLayer>& grids = ctx.layers.grids;
    if (grids.size() >= 2) return replaceLastGrid(ctx, source, name);
    grids.push_back(seriesGridRecord(source, name, grids.back()));
    return grids.back();
}
