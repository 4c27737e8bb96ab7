// Parts and summaries of a raster read without holding it whole: what a grid
// drawn through the tile tree needs of its full-resolution values.
#pragma once

#include <cstdint>

#include "model/layers.h"
#include "readers/raster_tiles.h"

// Cells i0 .. i1 - 1 and rows j0 .. j1 - 1 (counted from the south, as grids
// count them; clamped to the raster) of band 1 as a grid record: values south
// row first, placed as the grid reader places them, no-data cells NaN (noData
// NaN). False with a message when the memory check or the read fails, or the
// window holds no cell.
bool readRasterWindow(const TiledRaster& raster, int64_t i0, int64_t i1, int64_t j0, int64_t j1, GridLayer& window);

// The greatest value in that window, read a row at a time; NaN when it holds
// no value or cannot be read.
double rasterWindowMaximum(const TiledRaster& raster, int64_t i0, int64_t i1, int64_t j0, int64_t j1);

// The least and greatest value of band 1 as GDAL finds them from its coarsest
// fitting overview (exact without overviews); false when the band holds none.
bool rasterValueRange(const TiledRaster& raster, double& min, double& max);
