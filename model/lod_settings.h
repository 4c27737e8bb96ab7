// The opt-in level-of-detail mode for grids (scene keywords "lod [err]" and
// "lod_memory <MB>", vemo-render --lod [ERR] and --lod-memory MB).
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>

struct TileCache;  // readers/raster_tile_cache.h
struct LodTileGeometryCache;  // geometry/lod_tile_geometry_cache.h

struct LodSettings {
    bool enabled = false;
    // Shows the building of a raster's overviews (GDALProgressFunc's shape;
    // returning 0 stops it); set by the program, none in tests.
    int (*overviewProgress)(double done, const char* message, void* arg) = nullptr;
    void* overviewProgressArg = nullptr;
    double maxPixelError = 1;  // on-screen height error a tile may have
    // Everything the lod rasters hold together: tile samples, built geometry,
    // the loaders' queues. The memory available bounds it too.
    size_t memoryBytes = size_t{1} << 30;
    bool memoryGiven = false;   // set by --lod-memory, which wins over the scene's line
    bool streaming = false;     // the viewer's: tiles load on a worker thread while frames go on
    // The viewer's first frame reads every tile of its view, as a still does:
    // nothing moves yet, and streamed it would refine a level per frame.
    bool firstFrameDrawn = false;
    bool noteFrames = false;    // a note per frame of the tiles and triangles drawn
    std::shared_ptr<TileCache> tiles;  // every lod raster's tiles; made by the first to open
    std::shared_ptr<LodTileGeometryCache> tileGeometry;  // their built tiles; made by the first drawn
};

// The pixel error a "lod" word asks for: a positive finite number, else the default 1.
inline double lodPixelErrorOf(double given) { return std::isfinite(given) && given > 0 ? given : 1.0; }

// The bytes a "lod_memory" or --lod-memory value of megabytes asks for; 0
// when it is no positive finite number of at most 2^40 megabytes.
inline size_t lodMemoryBytesOf(double megabytes) {
    if (!std::isfinite(megabytes) || !(megabytes > 0) || megabytes > 1099511627776.0) return 0;
    return static_cast<size_t>(megabytes * 1048576.0);
}
