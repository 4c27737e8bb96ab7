// Water on level-of-detail terrain stands on the samples of the terrain tile
// it is drawn in, tile by tile, at every level.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/lod_terrain.h"
#include "geometry/lod_tile_mesh.h"
#include "geometry/lod_water.h"
#include "geometry/lod_water_mesh.h"
#include "tests/support/test_support.h"

namespace {

constexpr double kNoData = -9999;

// Rough terrain of 200 x 100 cells of 2 (root level 2) and a depth of the same
// placement: deep in the west, dry (0) in a band, no-data in a hole.
struct Files {
    TempDir dir;
    Files() {
        RasterSpec terrain, depth;
        for (RasterSpec* spec : {&terrain, &depth}) {
            spec->width = 200;
            spec->height = 100;
            spec->geoTransform = {0, 2, 0, 200, 0, -2};
            spec->hasNoData = true;
            spec->noData = kNoData;
        }
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 200; ++c) {
                terrain.rowsTopDown.push_back(10 * std::sin(c / 4.0) + 3 * std::cos(r / 3.0) + 0.2 * c);
                const bool hole = c > 140 && c < 160 && r > 30 && r < 50;
                const bool dry = c > 90 && c < 110;
                depth.rowsTopDown.push_back(hole ? kNoData : dry ? 0.0 : 0.5 + 0.4 * std::sin(c / 6.0 + r / 5.0));
            }
        writeRaster(dir.file("terrain.tif"), terrain);
        writeRaster(dir.file("depth.tif"), depth);
    }
};

// West half at level 1, east half at level 0: a seam at node column 128.
const std::vector<TileKey> kKeys = {{1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 2, 1}, {0, 3, 1}};

// Vertex heights of a geometry by position.
std::multimap<std::pair<float, float>, float> heightsOf(const GridGeometry& g) {
    std::multimap<std::pair<float, float>, float> at;
    for (int32_t k = 0; k < g.vertexCount; ++k)
        at.insert({{g.positions[3 * k], g.positions[3 * k + 1]}, g.positions[3 * k + 2]});
    return at;
}

}  // namespace

TEST(LodWaterMesh, WaterStandsOnItsOwnTilesGroundByItsDepth) {
    Files files;
    LodTerrain terrain, water;
    ASSERT_TRUE(openLodTerrain(files.dir.file("terrain.tif"), size_t{64} << 20, terrain));
    ASSERT_TRUE(openLodTerrain(files.dir.file("depth.tif"), size_t{64} << 20, water));
    const LodRaster& raster = terrain.raster.layout;
    struct Case {
        const char* what;
        bool zeroDepth;  // every depth taken as 0: the water is the ground
        double threshold;
    };
    const Case cases[] = {{"zero depth", true, 0}, {"depth, dry below 0.3", false, 0.3}, {"depth", false, 0}};
    const LayerStyle flat;
    for (const Case& c : cases) {
        int wet = 0, dryOrNone = 0;
        for (const TileKey& key : kKeys) {
            auto ground = lodTileSamples(terrain, key);
            auto depth = lodTileSamples(water, key);
            ASSERT_TRUE(ground && depth);
            if (c.zeroDepth) {
                auto zero = std::make_shared<TileSamples>(*depth);
                for (float& v : zero->values) v = 0;
                depth = zero;
            }
            // One tile at a time: each position then has one ground height.
            const GridGeometry land = lodTileGeometry(raster, {key, ground}, {}, 0, flat, {1, 1, 1}, 0, 0);
            const GridGeometry wetTile =
                lodWaterGeometry(raster, {{key, ground, depth}}, c.threshold, 0, flat, {0, 0, 1}, 0, 0);
            const auto groundAt = heightsOf(land);
            const auto waterAt = heightsOf(wetTile);
            // The water's own vertices in sample order: compare each with its depth.
            size_t k = 0;
            for (size_t i = 0; i < depth->values.size(); ++i) {
                const float d = depth->values[i], z = ground->values[i];
                if (std::isnan(z) || std::isnan(d) || !(d >= c.threshold)) {
                    ++dryOrNone;
                    continue;
                }
                ASSERT_LT(k, static_cast<size_t>(wetTile.vertexCount)) << c.what;
                const std::pair<float, float> xy{wetTile.positions[3 * k], wetTile.positions[3 * k + 1]};
                const float zw = wetTile.positions[3 * k + 2];
                const auto under = groundAt.find(xy);
                ASSERT_NE(under, groundAt.end()) << c.what << ": water off the tile's nodes";
                // The node's own ground, with its depth added as the window stacks it.
                EXPECT_EQ(under->second, z) << c.what;
                EXPECT_EQ(zw, static_cast<float>(double{d} + z)) << c.what;
                EXPECT_GE(zw, under->second) << c.what;
                if (c.zeroDepth) {
                    EXPECT_EQ(zw, under->second) << c.what;
                }
                ++k;
                ++wet;
            }
            EXPECT_EQ(k, static_cast<size_t>(wetTile.vertexCount)) << c.what << ": a dry node drawn";
            EXPECT_EQ(waterAt.size(), static_cast<size_t>(wetTile.vertexCount));
        }
        EXPECT_GT(wet, 1000) << c.what;
        if (!c.zeroDepth) {
            EXPECT_GT(dryOrNone, 100) << c.what;  // the dry band and the hole
        }
    }
}

TEST(LodWaterMesh, SkirtsCloseTheWaterAtASeamBetweenLevels) {
    Files files;
    LodTerrain terrain;
    ASSERT_TRUE(openLodTerrain(files.dir.file("terrain.tif"), size_t{64} << 20, terrain));
    LodWater water;
    ASSERT_TRUE(openLodWater(files.dir.file("depth.tif"), terrain.cache, 0, water));
    std::vector<LodGroundTile> ground;
    for (const TileKey& key : kKeys) {
        TileInfo info;
        ASSERT_TRUE(lodTileInfo(terrain, key, info));
        ground.push_back({key, lodTileSamples(terrain, key), info.geometricError});
    }
    const LayerStyle flat;
    const GridGeometry g = buildLodWater(water, terrain.raster.layout, ground, flat, {0, 0, 1}, 0, 0);
    ASSERT_FALSE(g.empty);
    EXPECT_EQ(water.builtFor, kKeys);

    // On the seam (x = 1 + 128 * 2) the coarse tile's water edge runs straight
    // between its samples on every other node row, its skirt hanging below it.
    const float seamX = 1 + 128 * 2;
    const TileSpan span = tileSpan(terrain.raster.layout, kKeys[0]);
    const std::vector<float>& coarseGround = ground[0].samples->values;
    const std::shared_ptr<const TileSamples> coarseDepth = lodTileSamples(water.file, kKeys[0]);
    ASSERT_NE(coarseDepth, nullptr);
    std::vector<std::pair<float, float>> coarse;  // (y, water z) of the coarse edge
    for (int32_t q = 0; q < span.rows; ++q) {
        const size_t k = static_cast<size_t>(q) * span.columns + span.columns - 1;
        coarse.push_back({static_cast<float>(1 + (99 - samplePosition(100, 1, q)) * 2),
                          static_cast<float>(double{coarseDepth->values[k]} + coarseGround[k])});
    }
    std::map<float, std::vector<float>> onSeam;  // heights by y
    for (int32_t k = 0; k < g.vertexCount; ++k)
        if (g.positions[3 * k] == seamX) onSeam[g.positions[3 * k + 1]].push_back(g.positions[3 * k + 2]);
    // The skirt's depth, as built: top minus foot of a coarse edge vertex.
    const auto& first = onSeam.at(coarse.front().first);
    const float skirt = *std::max_element(first.begin(), first.end()) - *std::min_element(first.begin(), first.end());
    ASSERT_GT(skirt, 0);
    int held = 0;
    for (const auto& [y, zs] : onSeam)
        for (size_t i = 0; i + 1 < coarse.size(); ++i) {
            if (y > coarse[i].first || y < coarse[i + 1].first) continue;
            if (std::isnan(coarse[i].second) || std::isnan(coarse[i + 1].second)) break;
            const double t = (coarse[i].first - y) / (coarse[i].first - coarse[i + 1].first);
            const double edge = coarse[i].second + t * (coarse[i + 1].second - coarse[i].second);
            // Every water top on the seam lies within one skirt of the coarse
            // edge, so one of the two curtains closes the gap between them.
            const float top = *std::max_element(zs.begin(), zs.end());
            EXPECT_LE(std::fabs(top - edge), skirt + 1e-3) << "y " << y;
            ++held;
            break;
        }
    EXPECT_GT(held, 40);
}
