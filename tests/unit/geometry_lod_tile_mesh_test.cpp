// Tiles of two levels side by side: skirts close the seam between them.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/lod_terrain.h"
#include "geometry/lod_tile_mesh.h"
#include "tests/support/test_support.h"

TEST(LodTileMesh, SkirtsCoverTheStepAtASeamBetweenLevels) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 200;
    spec.height = 100;
    spec.geoTransform = {0, 2, 0, 200, 0, -2};
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back(10 * std::sin(c / 4.0) + 3 * std::cos(r / 3.0) + 0.2 * c);
    writeRaster(dir.file("rough.tif"), spec);
    LodTerrain terrain;
    ASSERT_TRUE(openLodTerrain(dir.file("rough.tif"), size_t{64} << 20, terrain));
    ASSERT_EQ(rootLevel(terrain.raster.layout), 2);

    // West half at level 1, east half at level 0: the seam is node column 128.
    const std::vector<TileKey> keys = {{1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 2, 1}, {0, 3, 1}};
    std::vector<LodTileDraw> tiles;
    double depth = 0;
    for (const TileKey& key : keys) {
        tiles.push_back({key, lodTileSamples(terrain, key)});
        ASSERT_NE(tiles.back().samples, nullptr);
        TileInfo info;
        ASSERT_TRUE(lodTileInfo(terrain, key, info));
        depth = std::max(depth, 2 * info.geometricError);
    }
    ASSERT_GT(depth, 0);
    LayerStyle style;
    const GridGeometry g = lodTileGeometry(terrain.raster.layout, tiles, depth, style, {1, 1, 1}, 0, 0);
    ASSERT_FALSE(g.empty);

    // Every vertex on the seam, by height: the coarse tile's edge is the upper
    // or lower of each pair, and its own skirt foot lies depth below it.
    const float seamX = static_cast<float>(1 + 128 * 2);  // xll = 1, cells of 2
    std::map<float, std::vector<float>> heightsAt;  // by y
    for (int32_t k = 0; k < g.vertexCount; ++k)
        if (g.positions[3 * k] == seamX) heightsAt[g.positions[3 * k + 1]].push_back(g.positions[3 * k + 2]);
    ASSERT_GE(heightsAt.size(), 50u);
    // The level-1 edge lies on every other row of nodes; between them the
    // coarse edge is a straight line, against which every fine vertex is held.
    std::vector<std::pair<float, float>> coarse;  // (y, z) of the coarse tile's seam vertices
    const TileSpan span = tileSpan(terrain.raster.layout, {1, 0, 0});
    for (int32_t q = 0; q < span.rows; ++q) {
        const float y = static_cast<float>(1 + (99 - samplePosition(100, 1, q)) * 2);
        coarse.push_back({y, tiles[0].samples->values[static_cast<size_t>(q) * span.columns + span.columns - 1]});
    }
    int held = 0;
    for (const auto& [y, zs] : heightsAt) {
        for (size_t i = 0; i + 1 < coarse.size(); ++i) {
            const float yNorth = coarse[i].first, ySouth = coarse[i + 1].first;
            if (y > yNorth || y < ySouth) continue;
            const double t = (yNorth - y) / (yNorth - ySouth);
            const double zc = coarse[i].second + t * (coarse[i + 1].second - coarse[i].second);
            for (float z : zs)
                if (z > zc - depth - 1e-3) {  // a surface vertex, not a skirt foot
                    EXPECT_LE(std::fabs(z - zc), depth + 1e-3) << "y " << y;  // feet lie depth below
                    ++held;
                }
            break;
        }
    }
    EXPECT_GT(held, 50);
}
