// The half of showing a series file that needs no GL: read, colour range,
// stacking and geometry, done on plain raster values so that it may run on a
// worker thread while the GL thread draws. The GL half, which puts the result
// in place, is installSeriesGrid (app/series_grid.h).
#pragma once

#include <cstdint>
#include <string>

#include "app/lod_series.h"
#include "geometry/grid_geometry.h"
#include "model/context.h"
#include "model/scene_setup.h"

// A raster's cells and where they lie, with nothing drawn from them.
struct RasterCells {
    FloatArray values;  // south row first; shared, never written once handed over
    RasterPlacement placement;
};

// Gives `grid` the cells' values, size, place and no-data.
void placeCells(GridLayer& grid, RasterCells cells);

// The index sets a grid's display switches ask for.
struct IndexSets {
    bool lines = false, triangles = false, quads = false;
};
IndexSets indexSetsOf(const GridLayer& grid);
bool operator==(const IndexSets& a, const IndexSets& b);

// Where the values of an "add" series are stacked.
enum class Stacking {
    none,      // no "add", or no grid holds cells
    onBase,    // on the base grid's cells (SeriesRequest::base)
    onItself,  // the file takes the base grid's own place: stacked on itself
};

// Everything the preparation of one file needs, taken on the GL thread.
struct SeriesRequest {
    std::string path;     // the file to read
    TifDirSource source;  // colour, style and threshold of the series
    Stacking stacking = Stacking::none;
    RasterCells base;     // with Stacking::onBase
    LodSeriesBase lodBase;  // with Stacking::onBase over a lod grid (base then holds no values)
    IndexSets sets;       // of the grid the file will be shown in
    WindowSquare square;  // the window its geometry is computed for
};

// A file made ready for installSeriesGrid.
struct PreparedSeries {
    bool readable = false;    // the file gave cells
    RasterCells cells;        // as drawn: stacked when the series says "add"
    FloatArray colourValues;  // an "add" series' own values, which its ramp colours
    LayerStyle style;         // the series' style, an "auto" range taken over this file
    GridGeometry geometry;
    IndexSets sets;           // what the geometry was computed for
    WindowSquare square;
    // Drawn on the tiles of the lod terrain (cells then hold no values).
    std::shared_ptr<LodWater> lodWater;
};

// Seconds spent in each stage of one file, for the benchmark.
struct BatchStepTimes {
    double read = 0, stack = 0, build = 0;
};

// Reads request.path (the raster reader prints its lines) and prepares it.
// Runs on any thread; touches nothing but the request and the result.
PreparedSeries prepareSeriesFile(const SeriesRequest& request, BatchStepTimes* times = nullptr);

// The same for cells already at hand (the envelope's maximum).
PreparedSeries prepareSeriesCells(const SeriesRequest& request, RasterCells cells);
