#include "geometry/lod_tile_error.h"

#include <algorithm>
#include <cmath>

namespace {

// A lit colour of about 200 moves by 8/255 (4 %) when the cosine of the
// light's angle does, which a slope change of about 0.04 makes.
constexpr double kShadingSlope = 0.04;

}  // namespace

double lodTileError(const LodRaster& raster, TileKey key, double deviation) {
    const double heights = key.level <= 1 ? deviation : 2 * deviation;
    if (key.level <= 0) return heights;
    const double spacing = std::ldexp(raster.cellSize, key.level);
    // Children's samples off the surface by that slope over their spacing.
    const bool shaded = deviation > kShadingSlope * 0.5 * spacing;
    return shaded ? std::max(heights, spacing) : heights;
}
