// Water stacked on level-of-detail terrain: the water file read through the
// terrain's tile layout, tile by tile, only for the tiles the terrain draws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/grid_geometry.h"
#include "geometry/lod_terrain.h"

// A grid's water tiles (GridLayer::lodWater). The file has no tile tree of its
// own: the terrain's drawn tiles choose what is read, so a step to the next
// file of a series reads only the tiles in view.
struct LodWater {
    LodTerrain file;                // raster and cache of the water file (its infos stay empty)
    double threshold = 0;           // of the "add" line or the tif_dir
    std::vector<TileKey> builtFor;  // the terrain tiles of the last geometry built
};

// Two rasters of the same node grid: size, lower-left node and cell size.
bool samePlacement(const LodRaster& a, const LodRaster& b);

// Opens the water file into a fresh LodWater for tile reading without reading
// a tile; its tiles go to the given cache (the terrain's, so one memory bound
// holds both). False with the reader's message when GDAL cannot open it.
bool openLodWater(const std::string& path, std::shared_ptr<TileCache> cache, double threshold, LodWater& water);

// One terrain tile as drawn: its samples and its geometric error.
struct LodGroundTile {
    TileKey key;
    std::shared_ptr<const TileSamples> samples;
    double error = 0;
};

// Reads the water file's tiles of the ground's keys (from its cache when held)
// and builds the water on them (lodWaterGeometry), with skirts deep enough
// for the step to a neighbour of another level: twice the largest ground
// error plus the largest spread of depths within a tile. Records the keys in
// builtFor. A tile of the water file that cannot be read is left dry.
GridGeometry buildLodWater(LodWater& water, const LodRaster& terrain, const std::vector<LodGroundTile>& ground,
                           const LayerStyle& style, const Color& color, double originX, double originY);
