// Raster grid reader: band 1 of any GDAL raster as 32-bit floats, south row first.
#pragma once

#include <cstdint>
#include <string>

#include "model/layers.h"

// Sets array to n zeroed floats. On failure prints "error in malloc 1D float",
// leaves array null and returns false.
bool allocFloatArray(FloatArray& array, int64_t n);

// Prints the path, then fills the outputs from band 1 of the raster. A file
// GDAL cannot open, a pipe or device (never opened), or a raster too large to
// hold or larger than the memory available gets a message and leaves the
// placement as it was (an empty grid for a fresh record).
// A cell is no-data exactly when the file says so: where the no-data value
// cannot be told apart among floats (it is no float, or the band's type is
// wider than float), no-data cells hold NaN and noData is NaN; other cells
// that float rounds onto the no-data value move one float away from it.
void readGridRaster(std::string path, FloatArray& values, RasterPlacement& placement);

// The grid's own file (grid.path) into its values and placement, as above.
inline void readGridRaster(GridLayer& grid) {
    RasterPlacement placement = placementOf(grid);
    readGridRaster(grid.path, grid.values, placement);
    setPlacement(grid, placement);
}
