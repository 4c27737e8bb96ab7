/*
 * Prepares a series file without GL. It reads the raster or hands it to the lod water path,
 * resolves an "auto" colour range, stacks an "add" series on its base or on itself, and computes
 * geometry for the request's window. prepareSeriesFile and prepareSeriesCells both end in prepare,
 * which works on a GridLayer record holding no GL names and finally moves the values out into
 * PreparedSeries.cells. When a BatchStepTimes is given, the seconds of each stage are added to it.
 */
#include "app/series_preparation.h"

#include <chrono>
#include <cstdio>

#include "app/layer_styles.h"
#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"
#include "readers/series_range.h"

IndexSets indexSetsOf(const GridLayer& grid) {
    // Row lines and column lines share one index set, so either switch asks for lines.
    return {grid.showRowLines || grid.showColumnLines, grid.showTriangles, grid.showQuads};
}

bool operator==(const IndexSets& a, const IndexSets& b) {
    return a.lines == b.lines && a.triangles == b.triangles && a.quads == b.quads;
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

void placeCells(GridLayer& grid, RasterCells cells) {
    grid.values = std::move(cells.values);
    setPlacement(grid, cells.placement);
}

namespace {

// The worker's own record: the stacking and geometry routines take one. It
// is made here from plain values and never holds a GL name.
GridLayer workRecord(const RasterCells& cells) {
    GridLayer grid;
    // placeCells takes its cells by value, so `cells` is copied into the call and the caller's
    // RasterCells object is left as it was.
    placeCells(grid, cells);
    return grid;
}

RasterCells cellsOf(GridLayer& grid) {
    RasterCells cells;
    // The values are moved rather than copied out of the worker record, leaving the record without
    // values.
    cells.values = std::move(grid.values);
    cells.placement = placementOf(grid);
    return cells;
}

// Colour range, own values, stacking and geometry of cells just read.
PreparedSeries prepare(const SeriesRequest& request, GridLayer grid, BatchStepTimes* times) {
    const TifDirSource& source = request.source;
    Clock::time_point start = Clock::now();
    grid.path = request.path;  // names the file in the lines about its window
    grid.color = source.color;
    grid.add = source.add;
    grid.style = source.style;
    if (grid.style.hasRamp) {
        if (grid.style.range == StyleRange::Auto) {
            // An auto range is taken over this file's own cells. With no values or a zero width or
            // height it is the default ValueRange.
            const ValueRange own =
                grid.values && grid.width > 0 && grid.height > 0
                    ? layerRange(grid.values.get(), size_t(grid.width) * size_t(grid.height), grid.noData)
                    : ValueRange{};
            std::string message;
            // A ramp that fails to resolve only prints its message; the file is still prepared.
            if (!resolveStyleRamp(grid.style, own, ValueRange{}, message)) {
                std::printf("%s\n", message.c_str());
                std::fflush(stdout);
            }
        }
        // This runs before the stacking below, so what it keeps comes from the file's values as
        // read, not from stacked ones.
        keepOwnValues(grid);
    }
    // The read stage's time thus also covers the colour range; prepareSeriesFile has already added
    // the raster read to it.
    if (times) times->read += secondsSince(start);

    start = Clock::now();
    if (source.add && request.stacking == Stacking::onBase) {
        GridLayer base = workRecord(request.base);
        // A lod base holds no values: the cells under the file are read from its own.
        if (request.lodBase.present) base.lod = true, base.path = request.lodBase.path;
        accumulateGrid(grid, base, source.threshold);
    } else if (source.add && request.stacking == Stacking::onItself) {
        // The same record is passed as both grid and base, which accumulateGrid allows.
        accumulateGrid(grid, grid, source.threshold);
    }
    if (times) times->stack += secondsSince(start);

    start = Clock::now();
    PreparedSeries prepared;
    // Geometry is still computed when the file gave no cells; readable lets the caller tell the
    // difference.
    prepared.readable = grid.values && grid.width > 0 && grid.height > 0;
    const WindowSquare& square = request.square;
    prepared.geometry = computeGridGeometry(grid, square.x0, square.y0, square.side, square.side,
                                            request.sets.lines, request.sets.triangles, request.sets.quads,
                                            grid.xll, grid.yll);
    prepared.sets = request.sets;
    prepared.square = square;
    prepared.colourValues = std::move(grid.colourValues);
    prepared.style = grid.style;
    // This comes last because cellsOf moves the values out, after colourValues and style have been
    // taken.
    prepared.cells = cellsOf(grid);
    if (times) times->build += secondsSince(start);
    return prepared;
}

}  // namespace

PreparedSeries prepareSeriesFile(const SeriesRequest& request, BatchStepTimes* times) {
    const Clock::time_point start = Clock::now();
    PreparedSeries onTiles;
    // A file that the lod water path takes returns here: no raster is read and no stage times are
    // recorded.
    if (prepareLodWaterFile(request, onTiles)) return onTiles;
    RasterCells cells;
    readGridRaster(request.path, cells.values, cells.placement);
    GridLayer grid;
    placeCells(grid, std::move(cells));
    if (times) times->read += secondsSince(start);
    return prepare(request, std::move(grid), times);
}

PreparedSeries prepareSeriesCells(const SeriesRequest& request, RasterCells cells) {
    // No times are recorded for cells already at hand.
    return prepare(request, workRecord(cells), nullptr);
}
