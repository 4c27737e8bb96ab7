// Level-of-detail tile samples read on demand from band 1 of any raster GDAL
// opens, at the resolution the tile's level needs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/lod_tile_layout.h"

// One open raster. The dataset is GDAL's and is used by one thread at a time:
// a worker thread opens its own.
struct TiledRaster {
    std::string path;
    LodRaster layout;            // nodes, placement and cell size
    bool hasOverviews = false;   // band 1 has overviews (internal or .ovr)
    std::shared_ptr<void> dataset;
    // The coarse copy written for a raster whose overviews stop early
    // (readers/raster_overviews.h): tiles of coarseLevel and up read from it.
    std::shared_ptr<void> coarse;
    int32_t coarseLevel = 0;
};

// Opens a raster for tile reading. A file GDAL cannot open, a pipe or device,
// or a raster without a band gets a message (as the grid reader gives it) and
// false.
bool openTiledRaster(const std::string& path, TiledRaster& raster);

// A tile's samples, rows north first, NaN where the file has no value (a
// block of cells averages those it has; NaN when it has none).
struct TileSamples {
    int32_t columns = 0, rows = 0;
    std::vector<float> values;  // columns * rows
    float minZ = 0, maxZ = 0;   // over the samples with a value; 0, 0 without any
    bool anyValue = false;
};

// Reads one tile through GDAL's reduced-window RasterIO with average
// resampling, so the file's overviews serve the coarse levels. False, with a
// message, when the read fails or the tile does not exist.
bool readTileSamples(const TiledRaster& raster, TileKey key, TileSamples& samples);

// Bytes a tile's samples hold in memory.
size_t tileSampleBytes(const TileSamples& samples);
