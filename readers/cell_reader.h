// One cell of a raster read through a 1 x 1 window, so a long series can be
// sampled at a point without reading whole files.
#pragma once

#include <string>

struct CellRead {
    bool inside = false;   // the point lies on the raster
    bool noData = true;    // band 1's no-data value or NaN there (or outside)
    float value = 0;
    double centreX = 0, centreY = 0;  // absolute centre of the cell read
};

// Band 1 of the raster at the absolute map point (x, y), placed as the grid
// reader places rasters (north-up, square cells of the pixel width; a point
// on a border belongs to the cell north or east of it). False with a one-line
// error when the file is not a raster GDAL opens or the read fails; a point
// off the raster is no error (inside stays false).
bool readCellAt(const std::string& path, double x, double y, CellRead& cell, std::string& error);
