// Value ranges for colour by value: of one loaded grid, or of a whole series
// of raster files, so every frame of a series uses the same colours.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ValueRange {
    double min = 0;
    double max = 0;
    bool valid = false;  // false: no value found (min and max mean nothing)
};

// Smallest and largest value of band 1 over all files. Values equal to the
// band's no-data value, NaN and infinities are left out (for a Float32 band
// the no-data value is compared as a float, as the cells hold it). A file's
// own stored statistics (STATISTICS_MINIMUM/MAXIMUM, in the file or its
// .aux.xml, exact ones only) are used when present and useStoredStatistics is
// set; otherwise the band is read once, in pieces of a few blocks, never as a
// whole. Files GDAL cannot open or read are skipped with one line on
// standard output each: "series range: <path> skipped: <reason>".
ValueRange seriesRange(const std::vector<std::string>& paths, bool useStoredStatistics = true);

// The same for one file; readable tells a skipped file from one without any
// value (nothing is printed).
ValueRange rasterFileRange(const std::string& path, bool useStoredStatistics, bool& readable,
                           std::string& reason);

// Range of a grid already in memory: count floats, cells equal to noData
// (compared as a float), NaN and infinities left out.
ValueRange layerRange(const float* values, size_t count, double noData);

// Widens range to take in other (both may be invalid).
void includeRange(ValueRange& range, const ValueRange& other);
