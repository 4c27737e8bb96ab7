// The tile tree of level-of-detail terrain: which tiles exist, where they lie,
// and which of them a view draws. Pure: no GL, no files.
#pragma once

#include <functional>
#include <vector>

#include "model/lod_tile_layout.h"

// What the selection needs to know of a tile: its geometric error (world
// units, never smaller than any of its children's) and its height range.
struct TileInfo {
    double geometricError = 0;
    double minZ = 0, maxZ = 0;
};

struct LodView {
    double eyeX = 0, eyeY = 0, eyeZ = 0;  // absolute world coordinates
    double viewportHeight = 1;            // pixels of the image being made
    double fovY = 1.0471975511965976;     // vertical field of view, radians
    double maxPixelError = 1;
};

// The on-screen size in pixels of a vertical error seen at a distance.
double screenError(double geometricError, double distance, const LodView& view);

// Distance from the eye to the nearest point of a tile's box (0 inside it).
double tileDistance(const LodRaster& raster, TileKey key, const TileInfo& info, const LodView& view);

// The tiles to draw: starting at the root, a tile is split into its children
// while its on-screen error exceeds the view's pixel error and it has any.
// The result covers the raster once, in a fixed order (depth first).
std::vector<TileKey> selectTiles(const LodRaster& raster, const LodView& view,
                                 const std::function<TileInfo(TileKey)>& infoOf);
