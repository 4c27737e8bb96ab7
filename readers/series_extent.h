// Where a result series lies on the map: each file's cells from its
// georeference alone, or the cells that are ever wet, in one pass.
#pragma once

#include <string>
#include <vector>

// A rectangle of cell centres in map coordinates (where the cells' vertices
// are drawn).
struct MapRect {
    bool valid = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Widens rect to take in other (either may be invalid).
void includeRect(MapRect& rect, const MapRect& other);

// The cell centres of band 1 of the raster at path, placed as the grid
// reader places them (the geotransform's corner and pixel width, north up).
// Reads no cell. Invalid when GDAL cannot open the file.
MapRect rasterFootprint(const std::string& path);

struct WetExtent {
    MapRect rect;            // cell centres ever above the threshold
    double greatest = 0;     // the largest value among them
    std::vector<std::string> skipped;  // "<path>: <why>", one per file left out
};

// One pass over folder/name for every name, in row strips of a few hundred
// kilobytes: a cell is wet when its value is greater than threshold
// (compared as a float, as the cells hold it) and not the band's no-data
// value or NaN. False with a one-line error when no strip could be held; a
// file that cannot be opened or read is skipped with a line in `skipped`.
bool seriesWetExtent(const std::string& folder, const std::vector<std::string>& names, double threshold,
                     WetExtent& extent, std::string& error);
