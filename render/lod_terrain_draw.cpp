#include "render/lod_terrain_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/lod_geometry_budget.h"
#include "geometry/lod_terrain.h"
#include "geometry/lod_tile_mesh.h"
#include "model/lod_memory_shares.h"
#include "render/layer_upload.h"

namespace {

LodView viewOf(const ViewerContext& ctx, int viewportHeight) {
    LodView view;
    view.eyeX = ctx.sceneOriginX + ctx.camera.x;
    view.eyeY = ctx.sceneOriginY + ctx.camera.y;
    view.eyeZ = ctx.camera.z;
    view.viewportHeight = std::max(viewportHeight, 1);
    view.fovY = 60.0 * M_PI / 180.0;  // the frame's perspective
    view.maxPixelError = ctx.lod.maxPixelError;
    return view;
}

}  // namespace

bool drawsThroughLod(ViewerContext& ctx, GridLayer& grid) {
    if (!ctx.lod.enabled || !grid.lod || grid.path.empty()) return false;
    if (!grid.lodTerrain) {
        grid.lodTerrain = std::make_shared<LodTerrain>();
        // A raster the tree cannot read keeps its window drawing.
        openLodTerrain(grid.path, lodTileCacheBytes(ctx.lod), *grid.lodTerrain);
    }
    return grid.lodTerrain->readable;
}

float buildLodGridGeometry(ViewerContext& ctx, GridLayer& grid, int viewportHeight, bool force) {
    LodTerrain& terrain = *grid.lodTerrain;
    const LodRaster& raster = terrain.raster.layout;
    // Heights are drawn stretched above lowestZ: so are boxes and errors.
    const double stretch = ctx.view.exaggeration, low = ctx.view.lowestZ;
    auto infoOf = [&](TileKey key) {
        // A tile that cannot be read is not split: it is left out of the drawing.
        TileInfo info;
        if (!lodTileInfo(terrain, key, info)) return TileInfo{};
        info.geometricError *= std::fabs(stretch);
        info.minZ = low + stretch * (info.minZ - low);
        info.maxZ = low + stretch * (info.maxZ - low);
        if (info.minZ > info.maxZ) std::swap(info.minZ, info.maxZ);
        return info;
    };
    // An enlarged image's tiles stay within the memory the terrain may take.
    const LodView view = viewOf(ctx, viewportHeight);
    const size_t budget = lodGeometryBudget(ctx.lod);
    const BudgetedTiles budgeted = selectTilesWithin(raster, view, infoOf, budget);
    if (terrain.raisedFor != view.viewportHeight) reportRaisedError(grid.path, view, budgeted, budget);
    terrain.raisedFor = budgeted.pixelError > view.maxPixelError ? view.viewportHeight : 0;
    const std::vector<TileKey>& chosen = budgeted.tiles;
    if (!force && chosen == terrain.drawn && stretch == terrain.drawnExaggeration) return -1.0f;
    std::vector<LodTileDraw> tiles;
    double skirtDepth = 0;
    for (const TileKey& key : chosen) {
        tiles.push_back({key, lodTileSamples(terrain, key)});
        TileInfo info;
        if (lodTileInfo(terrain, key, info)) skirtDepth = std::max(skirtDepth, info.geometricError);
    }
    // Neighbours of other levels differ by at most both their errors.
    GridGeometry g = lodTileGeometry(raster, tiles, 2 * skirtDepth, grid.style, grid.color, grid.xll, grid.yll);

    WindowSquare whole;
    whole.x0 = raster.xll;
    whole.y0 = raster.yll;
    whole.side = std::max(raster.width, raster.height) * raster.cellSize;
    const float top = uploadGridGeometry(ctx, grid, g, whole, false, true, true);
    terrain.drawn = chosen;
    terrain.drawnExaggeration = stretch;
    return top;
}

void refreshLodTerrain(ViewerContext& ctx, int viewportHeight) {
    if (!ctx.lod.enabled) return;
    for (GridLayer& grid : ctx.layers.grids)
        if (drawsThroughLod(ctx, grid)) buildLodGridGeometry(ctx, grid, viewportHeight, false);
}
