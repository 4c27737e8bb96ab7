/*
 * Builds water stacked on lod terrain for the tiles that terrain drew last, then uploads it into
 * the water grid's own buffers. lodWaterBase finds the base grid, but only when that base draws
 * through lod. drawsAsLodWater decides whether a grid qualifies, and opens its water file on the
 * first ask. lodGroundTiles gathers the drawn tiles' samples and errors. Building is skipped while
 * the water's builtFor still equals the terrain's drawn list, unless forced.
 */
#include "render/lod_water_draw.h"

#include <algorithm>

#include "render/grid_upload.h"
#include "render/lod_terrain_draw.h"

GridLayer* lodWaterBase(ViewerContext& ctx) {
    const int base = ctx.window.baseGridIndex;
    // An out-of-range base index, including a negative one for no base, yields null rather than
    // indexing the grid list.
    if (base < 0 || base >= static_cast<int>(ctx.layers.grids.size())) return nullptr;
    GridLayer& grid = ctx.layers.grids[static_cast<size_t>(base)];
    return drawsThroughLod(ctx, grid) ? &grid : nullptr;
}

bool drawsAsLodWater(ViewerContext& ctx, GridLayer& grid) {
    if (!ctx.lod.enabled || !grid.stackedOnLod || grid.path.empty()) return false;
    const GridLayer* base = lodWaterBase(ctx);
    // The base grid itself never counts as water stacked on itself.
    if (!base || base == &grid) return false;
    if (!grid.lodWater) {
        grid.lodWater = std::make_shared<LodWater>();
        // The terrain's cache bound holds for the terrain; the water takes a quarter more.
        openLodWater(grid.path, lodTileCache(ctx), grid.addThreshold, *grid.lodWater);
    }
    return grid.lodWater->file.readable;
}

std::vector<LodGroundTile> lodGroundTiles(LodTerrain& terrain) {
    std::vector<LodGroundTile> ground;
    for (const TileKey& key : terrain.drawn) {
        LodGroundTile tile;
        tile.key = key;
        tile.samples = lodTileSamples(terrain, key);
        TileInfo info;
        // When the tile's info cannot be read, the error stays at LodGroundTile's default.
        if (lodTileInfo(terrain, key, info)) tile.error = info.geometricError;
        ground.push_back(std::move(tile));
    }
    return ground;
}

namespace {

float upload(ViewerContext& ctx, GridLayer& grid, GridGeometry& g, const LodRaster& raster) {
    // Only an empty build that did not fail clears the counts; a failed one goes on to
    // uploadGridGeometry.
    if (g.empty && !g.failed) {
        // Nothing wet in view: the last build's water must not stay drawn.
        grid.vertexCount = grid.triangleIndexCount = grid.quadIndexCount = 0;
        grid.surfaceTriangleIndexCount = grid.surfaceQuadIndexCount = 0;
        return -1.0f;
    }
    WindowSquare whole;
    whole.x0 = raster.xll;
    whole.y0 = raster.yll;
    // The upload square starts at the raster's lower-left corner, with the longer extent as its
    // side, as installLodTiles uses for the terrain.
    whole.side = std::max(raster.width, raster.height) * raster.cellSize;
    return uploadGridGeometry(ctx, grid, g, whole, false, true, true);
}

}  // namespace

float buildLodWaterGeometry(ViewerContext& ctx, GridLayer& grid, bool force) {
    if (!drawsAsLodWater(ctx, grid)) return -1.0f;
    LodTerrain& terrain = *lodWaterBase(ctx)->lodTerrain;
    LodWater& water = *grid.lodWater;
    // Comparing builtFor with the terrain's drawn keys skips rebuilding while the same tiles are
    // drawn.
    if (!force && water.builtFor == terrain.drawn) return -1.0f;
    GridGeometry g = buildLodWater(water, terrain.raster.layout, lodGroundTiles(terrain), grid.style, grid.color,
                                   grid.xll, grid.yll);
    return upload(ctx, grid, g, terrain.raster.layout);
}

float installLodWaterGeometry(ViewerContext& ctx, GridLayer& grid, GridGeometry& prepared) {
    if (!drawsAsLodWater(ctx, grid)) return -1.0f;
    const LodTerrain& terrain = *lodWaterBase(ctx)->lodTerrain;
    // Prepared geometry made for tiles the terrain no longer draws is thrown away, and the water
    // is rebuilt by force for the current ones.
    if (grid.lodWater->builtFor != terrain.drawn) return buildLodWaterGeometry(ctx, grid, true);
    return upload(ctx, grid, prepared, terrain.raster.layout);
}

void refreshLodWater(ViewerContext& ctx) {
    if (!ctx.lod.enabled) return;
    for (GridLayer& grid : ctx.layers.grids)
        if (grid.stackedOnLod) {
            buildLodWaterGeometry(ctx, grid, false);
            const GridLayer* base = lodWaterBase(ctx);
            // Skirts are hidden on the water only when the grid really draws as lod water and the
            // base hides its own.
            grid.lodSkirtsHidden = base && drawsAsLodWater(ctx, grid) && base->lodSkirtsHidden;
        }
}
