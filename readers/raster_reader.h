// Raster grid reader: band 1 of any GDAL raster as 32-bit floats, south row first.
#pragma once

#include <cstdint>
#include <string>

#include "model/layers.h"

// Sets array to n zeroed floats. On failure prints "error in malloc 1D float",
// leaves array null and returns false.
bool allocFloatArray(FloatArray& array, int64_t n);

// Prints the path, then fills the outputs from band 1 of the raster. A file
// GDAL cannot open, or a raster too large to hold, gets a message and leaves
// the outputs as they were (an empty grid for a fresh record).
void readGridRaster(std::string path, FloatArray& values, int32_t& width, int32_t& height,
                    double& cellSize, double& xll, double& yll, double& noData);
