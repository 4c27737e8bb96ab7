/*
 * Builds the grid record a series file is shown in, requests its preparation and installs the
 * prepared result. seriesRequest gathers on the GL thread what preparation needs: the index sets
 * of the future record, the last built window, and the base cells for stacking. installSeriesGrid
 * then rebuilds the same record through seriesGridRecord, swaps it into the slot slotOf chooses,
 * and uploads or rebuilds its geometry. Both ends call slotOf and seriesGridRecord with the same
 * place, source and path, so request and install agree on which grid is replaced and how it looks.
 */
#include "app/series_grid.h"

#include "app/legend_choice.h"
#include "app/navigation.h"
#include "render/layer_upload.h"
#include "render/lod_water_draw.h"

GridLayer seriesGridRecord(const TifDirSource& source, const std::string& path, const GridLayer& looksLike) {
    GridLayer grid;
    grid.path = path;
    grid.color = source.color;
    grid.add = source.add;
    copyDisplaySwitches(grid, looksLike);
    grid.style = source.style;
    // The start mode is applied after looksLike's switches are copied, so it overrides them; a
    // negative startMode keeps looksLike's mode.
    if (source.style.startMode >= 0) setGridMode(grid, source.style.startMode);
    return grid;
}

const GridLayer* stackingBase(const ViewerContext& ctx, const TifDirSource& source) {
    const int base = ctx.window.baseGridIndex;
    // Null unless the source stacks and baseGridIndex names an existing grid; both -1 and an index
    // past the list's end give null.
    if (!source.add || base < 0 || base >= static_cast<int>(ctx.layers.grids.size())) return nullptr;
    return &ctx.layers.grids[static_cast<size_t>(base)];
}

// Index of the grid a file placed at `place` takes; the size of the list when
// it is appended.
static size_t slotOf(const ViewerContext& ctx, SeriesPlace place) {
    const size_t count = ctx.layers.grids.size();
    // Example: with one grid (the terrain), seriesLayer gives 1, one past the end, so
    // installSeriesGrid appends. Once there are two grids it gives 1 again, so later files replace
    // that appended grid. lastGrid always gives count - 1.
    return place == SeriesPlace::lastGrid || count >= 2 ? count - 1 : count;
}

static bool sameSquare(const WindowSquare& a, const WindowSquare& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.side == b.side;
}

SeriesRequest seriesRequest(const ViewerContext& ctx, SeriesPlace place, const TifDirSource& source,
                            const std::string& path) {
    SeriesRequest request;
    request.path = path;
    request.source = source;
    request.sets = indexSetsOf(seriesGridRecord(source, path, ctx.layers.grids.back()));
    request.square = lastBuiltWindow(ctx);
    if (const GridLayer* base = stackingBase(ctx, source)) {
        // If the file lands in the base grid's own slot, the base's values are the ones being
        // replaced, so the file stacks on itself and no base cells are copied.
        if (static_cast<size_t>(ctx.window.baseGridIndex) == slotOf(ctx, place)) {
            request.stacking = Stacking::onItself;
        } else {
            request.stacking = Stacking::onBase;
            request.base.values = base->values;
            request.base.placement = placementOf(*base);
            request.lodBase = lodSeriesBase(ctx, *base);
        }
    }
    return request;
}

GridLayer& installSeriesGrid(ViewerContext& ctx, SeriesPlace place, const TifDirSource& source,
                             const std::string& path, PreparedSeries& prepared) {
    std::vector<GridLayer>& grids = ctx.layers.grids;
    GridLayer record = seriesGridRecord(source, path, grids.back());
    placeCells(record, std::move(prepared.cells));
    record.colourValues = std::move(prepared.colourValues);
    record.style = prepared.style;
    record.lodWater = std::move(prepared.lodWater);
    // A lod water result draws on the terrain's tiles, and the branch below installs it without
    // the plain grid geometry.
    record.stackedOnLod = record.lodWater != nullptr;
    const size_t slot = slotOf(ctx, place);
    if (slot < grids.size()) {
        // The values and buffers of the replaced grid are released before the move overwrites the
        // record that owns them.
        releaseGrid(grids[slot]);
        grids[slot] = std::move(record);
    } else {
        grids.push_back(std::move(record));
    }
    GridLayer& grid = grids[slot];
    if (grid.style.hasRamp) setLegendFrom(ctx, grid.style);
    if (grid.stackedOnLod) {
        installLodWaterGeometry(ctx, grid, prepared.geometry);
        return grid;
    }

    const WindowSquare square = lastBuiltWindow(ctx);
    const IndexSets sets = indexSetsOf(grid);
    // The prepared geometry is uploaded only if the window and index sets are still the ones it
    // was computed for. If either changed while the file was being prepared, the geometry is built
    // again on the GL thread.
    if (sameSquare(square, prepared.square) && sets == prepared.sets)
        uploadGridGeometry(ctx, grid, prepared.geometry, square, sets.lines, sets.triangles, sets.quads);
    else
        buildGridGeometry(ctx, grid, square, sets.lines, sets.triangles, sets.quads);
    return grid;
}
