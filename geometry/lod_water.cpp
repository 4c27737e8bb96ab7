/*
 * Opens a water file into a LodWater that shares the terrain's tile cache, then builds water for
 * whichever terrain tiles are drawn: it reads the water tile with each ground tile's key and
 * passes the pairs to lodWaterGeometry. When the open left the water unreadable, or the two
 * rasters are placed differently, no tile is read and the water is dry, but the keys are still
 * recorded in builtFor.
 */
#include "geometry/lod_water.h"

#include <algorithm>

#include "geometry/lod_water_mesh.h"

// The doubles are compared exactly. Any difference in size, lower-left node or cell size means a
// tile key would not address the same nodes in both rasters.
bool samePlacement(const LodRaster& a, const LodRaster& b) {
    return a.width == b.width && a.height == b.height && a.xll == b.xll && a.yll == b.yll &&
           a.cellSize == b.cellSize;
}

bool openLodWater(const std::string& path, std::shared_ptr<TileCache> cache, double threshold, LodWater& water) {
    water.threshold = threshold;
    water.file.cache = std::move(cache);
    // Without a cache it returns false before registering a tile source.
    if (!water.file.cache) return false;
    water.file.source = addTileSource(*water.file.cache);
    if (!openTiledRaster(path, water.file.raster)) return false;
    // Readable only when the raster opened and has at least one node in each direction.
    water.file.readable = water.file.raster.layout.width > 0 && water.file.raster.layout.height > 0;
    return water.file.readable;
}

GridGeometry buildLodWater(LodWater& water, const LodRaster& terrain, const std::vector<LodGroundTile>& ground,
                           const LayerStyle& style, const Color& color, double originX, double originY) {
    std::vector<LodWaterTile> tiles;
    std::vector<TileKey> keys;
    double groundError = 0, depthSpread = 0;
    const bool placed = water.file.readable && samePlacement(water.file.raster.layout, terrain);
    for (const LodGroundTile& g : ground) {
        keys.push_back(g.key);
        // Ground tiles without samples, or with a misplaced water file, add their key but no water
        // tile.
        if (!placed || !g.samples) continue;
        std::shared_ptr<const TileSamples> depth = lodTileSamples(water.file, g.key);
        if (!depth) continue;
        groundError = std::max(groundError, g.error);
        // A tile with no values adds nothing to the depth spread.
        if (depth->anyValue) depthSpread = std::max(depthSpread, double{depth->maxZ} - depth->minZ);
        tiles.push_back({g.key, g.samples, std::move(depth)});
    }
    water.builtFor = std::move(keys);
    // Example: a largest ground error of 2 and a depth spread of 1.5 give skirts 2*2+1.5 = 5.5
    // deep.
    return lodWaterGeometry(terrain, tiles, water.threshold, 2 * groundError + depthSpread, style, color, originX,
                            originY);
}
