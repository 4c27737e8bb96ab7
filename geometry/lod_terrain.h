// One grid drawn through the level-of-detail tile tree: its open raster, its
// tile cache, the errors of the tiles looked at so far, and the tiles a view
// needs.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/lod_tile_tree.h"
#include "readers/raster_tile_cache.h"
#include "readers/raster_tiles.h"

struct LodTerrain {
    TiledRaster raster;
    TileCache cache;
    std::unordered_map<TileKey, TileInfo, TileKeyHash> infos;  // the tiles whose error is known
    bool readable = false;       // the raster opened and its root tile was read
    std::vector<TileKey> drawn;  // the tiles of the last geometry built
    double drawnExaggeration = 1;
    double raisedFor = 0;  // the view height a larger pixel error was last reported for (0: none)
};

// Opens the raster and reads its root tile: nothing is read whole. False
// (with the reader's message) when the raster cannot be opened or read.
bool openLodTerrain(const std::string& path, size_t cacheBytes, LodTerrain& terrain);

// A tile's error and height range, found when first asked from its own
// samples and its children's (one level finer, from the file's overviews),
// then kept: it depends on the file only, so every run selects alike.
bool lodTileInfo(LodTerrain& terrain, TileKey key, TileInfo& info);

// A tile's samples from the cache, read when not held; null when unreadable.
std::shared_ptr<const TileSamples> lodTileSamples(LodTerrain& terrain, TileKey key);

// The largest vertical distance between a coarse tile's drawn surface and the
// samples of a tile one level finer under it (where both have values).
double surfaceDeviation(const LodRaster& raster, TileKey coarse, const TileSamples& coarseSamples, TileKey fine,
                        const TileSamples& fineSamples);
