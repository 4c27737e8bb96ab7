/*
 * Stacks add-series files on terrain drawn through the tile tree. lodSeriesBase takes a snapshot
 * of the base's path, placement, ground tiles and a fresh tile cache. prepareLodWaterFile uses
 * that snapshot on the preparing thread to open a file of the same placement and build its water
 * geometry on those tiles. lodWaterProbeText reads both the water and the base files at a point
 * for the probe.
 */
#include "app/lod_series.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/layer_styles.h"
#include "app/series_preparation.h"
#include "model/messages.h"
#include "readers/cell_lookup.h"
#include "readers/cell_reader.h"
#include "readers/raster_window.h"
#include "render/lod_water_draw.h"

LodSeriesBase lodSeriesBase(const ViewerContext& ctx, const GridLayer& base) {
    LodSeriesBase lod;
    // The base is not present unless lod is enabled and the base has readable lod terrain while
    // holding no values in memory.
    if (!ctx.lod.enabled || !base.lodTerrain || !base.lodTerrain->readable || base.values) return lod;
    lod.present = true;
    lod.path = base.path;
    lod.layout = base.lodTerrain->raster.layout;
    lod.ground = lodGroundTiles(*base.lodTerrain);
    // A cache of the series' own: its files are read on the preparing thread,
    // and the terrain's cache is the drawing thread's alone.
    lod.tiles = std::make_shared<TileCache>();
    // For example, a lod bound of 1 GiB gives this cache 256 MiB.
    lod.tiles->byteBound = ctx.lod.memoryBytes / 4;
    return lod;
}

bool prepareLodWaterFile(const SeriesRequest& request, PreparedSeries& prepared) {
    const LodSeriesBase& base = request.lodBase;
    // False goes back for requests this path does not take: no lod base, not add, or not stacked
    // on the base.
    if (!base.present || !request.source.add || request.stacking != Stacking::onBase) return false;
    const TifDirSource& source = request.source;
    emitMessage(MessageKind::Note, "%s\n", request.path.c_str());
    auto water = std::make_shared<LodWater>();
    prepared = PreparedSeries{};
    prepared.sets = request.sets;
    prepared.square = request.square;
    prepared.style = source.style;
    // prepared is already reset and holds sets, square and style here, so a file that fails to
    // open still returns true without being marked readable.
    if (!openLodWater(request.path, base.tiles, source.threshold, *water)) return true;
    const LodRaster& layout = water->file.raster.layout;
    if (!samePlacement(layout, base.layout)) {
        emitMessage(MessageKind::Problem, "%s is not placed as the lod grid %s: drawn in the window\n",
                    request.path.c_str(), base.path.c_str());
        return false;
    }
    LayerStyle& style = prepared.style;
    // An Auto range is resolved from this file alone. If that fails, the message is printed and
    // the geometry is still built, now in the flat colour because hasRamp was cleared.
    if (style.hasRamp && style.range == StyleRange::Auto) {
        ValueRange own;
        own.valid = rasterValueRange(water->file.raster, own.min, own.max);
        std::string message;
        if (!resolveStyleRamp(style, own, ValueRange{}, message)) {
            std::printf("%s\n", message.c_str());
            std::fflush(stdout);
        }
    }
    prepared.geometry = buildLodWater(*water, base.layout, base.ground, style, source.color, layout.xll, layout.yll);
    prepared.readable = true;
    prepared.cells.placement = {static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height), layout.xll,
                                layout.yll,  layout.cellSize, std::numeric_limits<double>::quiet_NaN()};
    prepared.lodWater = std::move(water);
    return true;
}

std::string lodWaterProbeText(const ViewerContext& ctx, const GridLayer& grid, double x, double y, bool& inside) {
    inside = false;
    if (!cellAt(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, x, y).inside) return "outside";
    // inside turns true once the point is within the grid's extent, even if the file read then
    // fails.
    inside = true;
    CellRead own, ground;
    std::string error, text;
    const bool read = readCellAt(grid.path, x, y, own, error) && own.inside;
    text = !read ? "unreadable" : own.noData ? "no-data" : shortestFloatText(own.value);
    // The height the water is drawn at where the cell itself is drawn: the
    // base's value under the point added, as the window's stacking adds it.
    const double threshold = grid.lodWater ? grid.lodWater->threshold : grid.addThreshold;
    const int base = ctx.window.baseGridIndex;
    float stacked = std::numeric_limits<float>::quiet_NaN();
    // A stacked height needs a readable own value at or above the threshold, a valid base index,
    // and a base value there that is not no-data. A depth of 1.5 over ground at 102.25 gives a
    // stacked 103.75.
    if (read && !own.noData && own.value >= threshold && base >= 0 &&
        base < static_cast<int>(ctx.layers.grids.size()) &&
        readCellAt(ctx.layers.grids[static_cast<size_t>(base)].path, x, y, ground, error) && ground.inside &&
        !ground.noData)
        stacked = static_cast<float>(static_cast<double>(own.value) + ground.value);
    return text + " stacked " + (std::isnan(stacked) ? std::string("no-data") : shortestFloatText(stacked));
}
