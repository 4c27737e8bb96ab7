// Opening one file of a long series through GDAL.
#pragma once

#include <string>

class GDALDataset;

// Opens the raster read-only with GDAL's error messages held back. GDAL by
// default lists the file's folder on every open to find side files; over a
// series of n files in one folder n opens then cost n^2, so the listing is
// switched off for this open (side files are still found by name). Null
// when GDAL cannot open it.
GDALDataset* openSeriesFile(const std::string& path);
