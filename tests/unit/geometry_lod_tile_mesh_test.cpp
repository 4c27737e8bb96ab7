// Tiles of two levels side by side, each built alone: their skirts close the
// seam between them.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/lod_terrain.h"
#include "geometry/lod_tile_mesh.h"
#include "geometry/lod_tile_neighbours.h"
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
    std::map<TileKey, double> errors;
    for (const TileKey& key : keys) {
        tiles.push_back({key, lodTileSamples(terrain, key)});
        ASSERT_NE(tiles.back().samples, nullptr);
        TileInfo info;
        ASSERT_TRUE(lodTileInfo(terrain, key, info));
        errors[key] = info.geometricError;
    }
    const std::vector<LodTileSurroundings> around = lodTileSurroundings(
        terrain.raster.layout, keys, [](TileKey) { return true; }, [&](TileKey key) { return errors.at(key); });
    // Each tile's skirt reaches both its own error and its deepest neighbour's across the seam.
    const double coarseDepth = around[0].skirtDepth;
    double fineDepth = coarseDepth;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].tx != 2) continue;  // the fine tiles on the seam
        EXPECT_GE(around[i].skirtDepth, errors[keys[i]] + errors[keys[0]] - 1e-9);
        EXPECT_GE(coarseDepth, errors[keys[0]] + errors[keys[i]] - 1e-9);
        fineDepth = std::min(fineDepth, around[i].skirtDepth);
    }
    EXPECT_EQ(around[1].sameLevelAround, 0b00010101);  // (0, 2, 0): east, south and south-east drawn alike
    EXPECT_EQ(around[0].sameLevelAround, 0);
    const double depth = std::min(coarseDepth, fineDepth);
    ASSERT_GT(depth, 0);
    LayerStyle style;
    // Surfaces without skirts, so that every vertex on the seam is a surface's.
    GridGeometry g;
    for (size_t i = 0; i < tiles.size(); ++i) {
        std::vector<LodTileDraw> sameLevel;
        for (const LodTileDraw& t : tiles)
            if (t.key.level == tiles[i].key.level && !(t.key == tiles[i].key)) sameLevel.push_back(t);
        const GridGeometry one = lodTileGeometry(terrain.raster.layout, tiles[i], sameLevel, 0, style, {1, 1, 1}, 0, 0);
        ASSERT_FALSE(one.empty);
        g.positions.insert(g.positions.end(), one.positions.begin(), one.positions.end());
        g.vertexCount += one.vertexCount;
    }
    // The coarse tile's own skirt hangs its depth below its seam.
    const GridGeometry coarseAlone =
        lodTileGeometry(terrain.raster.layout, tiles[0], {}, coarseDepth, style, {1, 1, 1}, 0, 0);
    int feet = 0;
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
            for (float z : zs) {
                EXPECT_LE(std::fabs(z - zc), depth + 1e-3) << "y " << y;  // within both tiles' skirts
                ++held;
            }
            break;
        }
    }
    EXPECT_GT(held, 50);
    for (int32_t k = 0; k < coarseAlone.vertexCount; ++k) {
        if (coarseAlone.positions[3 * k] != seamX) continue;
        for (const auto& [y, z] : coarse)
            feet += coarseAlone.positions[3 * k + 1] == y &&
                    std::fabs(coarseAlone.positions[3 * k + 2] - (z - coarseDepth)) < 1e-3;
    }
    EXPECT_EQ(feet, span.rows);
}
