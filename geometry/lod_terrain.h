// One grid drawn through the level-of-detail tile tree: its open raster, its
// tiles in the scene's tile cache, the errors of the tiles looked at so far,
// and the tiles a view needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/lod_tile_tree.h"
#include "readers/raster_tile_cache.h"
#include "readers/raster_tiles.h"

struct TileLoader;  // geometry/lod_tile_loader.h
struct LodTileGeometryCache;  // geometry/lod_tile_geometry_cache.h

struct LodTerrain {
    TiledRaster raster;
    std::shared_ptr<TileCache> cache;  // shared by every lod raster of a scene: one memory bound
    uint32_t source = 0;               // this raster's tiles in the cache
    std::unordered_map<TileKey, TileInfo, TileKeyHash> infos;  // the tiles whose error is known
    std::unordered_set<TileKey, TileKeyHash> unreadable;       // tiles whose samples could not be read
    bool readable = false;       // the raster opened and its root tile was read
    std::vector<TileKey> drawn;  // the tiles of the last geometry built
    int64_t drawnTriangles = 0;  // in the last geometry built
    size_t geometryBytes = 0;    // the built tiles the geometry cache holds for it
    // Its built tiles (render/lod_terrain_draw.*, made on first drawing): taken
    // out of the cache when the terrain goes.
    std::shared_ptr<LodTileGeometryCache> tileGeometry;
    uint32_t geometryOwner = 0;
    bool geometryBehind = false;  // tiles of the view wait to be built: another frame is due
    double budgetNotedFor = 0;   // the image height the budget's coarsening was last reported for
    // The viewer's: tiles read on a worker thread while frames go on; null:
    // every tile is read when asked.
    std::unique_ptr<TileLoader> loader;

    LodTerrain();
    LodTerrain(const LodTerrain&) = delete;
    LodTerrain& operator=(const LodTerrain&) = delete;
    ~LodTerrain();  // stops the loader and takes the raster's tiles (and built tiles) out of the caches
};

// Opens the raster into a fresh terrain and reads its root tile: nothing is
// read whole. The tiles go to the given cache (shared with the scene's other
// lod rasters), or to one of the terrain's own bounded by cacheBytes. False
// (with the reader's message) when the raster cannot be opened or read.
bool openLodTerrain(const std::string& path, std::shared_ptr<TileCache> cache, LodTerrain& terrain);
bool openLodTerrain(const std::string& path, size_t cacheBytes, LodTerrain& terrain);

// Reads tiles on a worker thread from now on (lodTileSamples and lodTileInfo
// still read what they are asked on the calling thread).
void startLodLoading(LodTerrain& terrain);

// A tile's error and height range, found when first asked from its own
// samples and its children's (one level finer, from the file's overviews),
// then kept: it depends on the file only, so every run selects alike.
bool lodTileInfo(LodTerrain& terrain, TileKey key, TileInfo& info);

// A tile's samples from the cache, read when not held; null when unreadable.
std::shared_ptr<const TileSamples> lodTileSamples(LodTerrain& terrain, TileKey key);

// The error and height range of a tile from its samples and its children's.
using KeyedSamples = std::pair<TileKey, std::shared_ptr<const TileSamples>>;
TileInfo tileInfoOf(const LodRaster& raster, TileKey key, const TileSamples& samples,
                    const std::vector<KeyedSamples>& children);

// The largest vertical distance between a coarse tile's drawn surface and the
// samples of a tile one level finer under it (where both have values).
double surfaceDeviation(const LodRaster& raster, TileKey coarse, const TileSamples& coarseSamples, TileKey fine,
                        const TileSamples& fineSamples);
