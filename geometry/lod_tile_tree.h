// The tile tree of level-of-detail terrain: which tiles exist, where they lie,
// and which of them a view draws. Pure: no GL, no files.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "model/lod_tile_layout.h"

// What the selection needs to know of a tile: its geometric error (world
// units, never smaller than any of its children's) and its height range.
struct TileInfo {
    double geometricError = 0;
    double minZ = 0, maxZ = 0;
    // False while the tile's error is not known (its samples and its
    // children's are still on their way): the tile is drawn, not split.
    bool known = true;
};

struct LodView {
    double eyeX = 0, eyeY = 0, eyeZ = 0;  // absolute world coordinates
    double viewportHeight = 1;            // pixels of the image being made
    double fovY = 1.0471975511965976;     // vertical field of view, radians
    double maxPixelError = 1;
    // The frustum: the direction looked in (any length; zero culls nothing,
    // up is +z), the image's width over its height and the far plane's
    // distance along the direction.
    double lookX = 0, lookY = 0, lookZ = 0;
    double aspect = 1;
    double farDistance = std::numeric_limits<double>::infinity();
    // Triangles the drawn tiles may have at most; 0: no bound.
    int64_t triangleBudget = 0;
};

// The on-screen size in pixels of a vertical error seen at a distance.
double screenError(double geometricError, double distance, const LodView& view);

// Distance from the eye to the nearest point of a tile's box (0 inside it).
double tileDistance(const LodRaster& raster, TileKey key, const TileInfo& info, const LodView& view);

// True when the tile's box, widened up and down by its error, lies wholly
// outside the view's frustum: nothing of it or of its children is seen.
bool tileOutsideView(const LodRaster& raster, TileKey key, const TileInfo& info, const LodView& view);

// At most the triangles a tile's mesh has (cells and skirts).
int64_t tileTriangles(const LodRaster& raster, TileKey key);

// The tile one level coarser that holds a tile (the root holds itself).
TileKey tileParent(const LodRaster& raster, TileKey key);

// What a selection under a triangle budget gave up.
struct TileBudgetUse {
    int64_t triangles = 0;  // of the tiles chosen, as tileTriangles counts them
    bool overBudget = false;
    double pixelErrorLeft = 0;  // the largest on-screen error left unsplit for the budget
};

// The tiles to draw: starting at the root, a tile whose error is known and
// which is not outside the frustum is split into its children while its
// on-screen error exceeds the view's pixel error and it has any. Under a
// triangle budget the largest on-screen errors are split first and splitting
// stops where the next split would exceed it. The result covers the raster
// once, in a fixed order (depth first).
std::vector<TileKey> selectTiles(const LodRaster& raster, const LodView& view,
                                 const std::function<TileInfo(TileKey)>& infoOf, TileBudgetUse* used = nullptr);

// The tiles drawn for the chosen ones while some are not loaded: each stands
// in by its finest loaded ancestor (itself when loaded), and what such an
// ancestor covers it draws alone, so the raster stays covered once.
std::vector<TileKey> standInTiles(const LodRaster& raster, const std::vector<TileKey>& chosen,
                                  const std::function<bool(TileKey)>& loaded);
