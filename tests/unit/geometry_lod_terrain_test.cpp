// How far a tile's children lie off the tile's drawn surface.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/lod_terrain.h"

namespace {

// A tile's samples on the plane z = a x + b y, x and y in node coordinates
// (y counting rows, north first), as averaging a plane gives them.
TileSamples planeSamples(const LodRaster& raster, TileKey key, double a, double b) {
    const TileSpan span = tileSpan(raster, key);
    TileSamples s;
    s.columns = span.columns;
    s.rows = span.rows;
    for (int32_t q = 0; q < span.rows; ++q)
        for (int32_t p = 0; p < span.columns; ++p)
            s.values.push_back(static_cast<float>(a * samplePosition(raster.width, key.level, span.p0 + p) +
                                                  b * samplePosition(raster.height, key.level, span.q0 + q)));
    s.anyValue = true;
    return s;
}

}  // namespace

// A tilted plane is drawn exactly by any level: its children lie on every
// tile's surface, whichever way it tilts.
TEST(LodTerrain, ChildrenOfAPlaneLieOnTheTilesSurface) {
    LodRaster raster;
    raster.width = 300;
    raster.height = 260;
    const struct {
        double a, b;
    } tilts[] = {{0.3, 0}, {0, 0.7}, {-0.4, 0.9}};
    for (const auto& tilt : tilts)
        for (int32_t level = 1; level <= rootLevel(raster); ++level)
            for (int32_t ty = 0; ty < levelTiles(raster.height, level); ++ty)
                for (int32_t tx = 0; tx < levelTiles(raster.width, level); ++tx) {
                    const TileKey coarse{level, tx, ty};
                    const TileSamples samples = planeSamples(raster, coarse, tilt.a, tilt.b);
                    for (const TileKey& child : tileChildren(raster, coarse)) {
                        const TileSamples fine = planeSamples(raster, child, tilt.a, tilt.b);
                        EXPECT_LT(surfaceDeviation(raster, coarse, samples, child, fine), 1e-3)
                            << "tilt " << tilt.a << "," << tilt.b << ", level " << level << " tile " << tx << ","
                            << ty;
                    }
                }
}
