// Tiles of two levels side by side, each built alone: their skirts close the
// seam between them.
#include <algorithm>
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

// Where a coarse tile's cell has a corner on no-data, its border vertices on
// the cell's edge between two corners with values lie on the straight edge
// between them, as the whole cell beside draws it: also beside samples held
// to a tile edge or the raster's border, which stand off their blocks'
// centres, so that the border is not midway between them.
TEST(LodTileMesh, NoDataBorderVerticesLieOnTheEdgesBetweenSamples) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 300;
    spec.height = 280;
    spec.geoTransform = {0, 1, 0, 280, 0, -1};
    spec.hasNoData = true;
    spec.noData = -9999;
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back((c / 9 + 2 * (r / 9)) % 5 == 0
                                           ? spec.noData
                                           : 0.7 * c - 0.4 * r + 6 * std::sin(c / 5.0 + r / 7.0));
    writeRaster(dir.file("holes.tif"), spec);
    LodTerrain terrain;
    ASSERT_TRUE(openLodTerrain(dir.file("holes.tif"), size_t{64} << 20, terrain));
    const LodRaster& raster = terrain.raster.layout;
    LayerStyle style;
    int checked = 0, pinned = 0;
    for (int32_t level = 1; level <= rootLevel(raster); ++level) {
        std::vector<LodTileDraw> tiles;
        for (int32_t ty = 0; ty < levelTiles(raster.height, level); ++ty)
            for (int32_t tx = 0; tx < levelTiles(raster.width, level); ++tx) {
                tiles.push_back({{level, tx, ty}, lodTileSamples(terrain, {level, tx, ty})});
                ASSERT_NE(tiles.back().samples, nullptr);
            }
        const int64_t across = levelSamples(raster.width, level), down = levelSamples(raster.height, level);
        auto valueAt = [&](int64_t p, int64_t q) {
            for (const LodTileDraw& t : tiles) {
                const TileSpan span = tileSpan(raster, t.key);
                if (p >= span.p0 && p < span.p0 + span.columns && q >= span.q0 && q < span.q0 + span.rows)
                    return t.samples->values[static_cast<size_t>(q - span.q0) * span.columns + (p - span.p0)];
            }
            return std::nanf("");
        };
        auto heldOff = [&](int64_t p, int64_t n) { return p % kTileQuads == 0 || p + 1 >= n; };
        // Along one axis: the samples p and p + 1 between which the coordinate falls strictly, or -1.
        auto between = [&](double at, int64_t n, int64_t count) -> int64_t {
            for (int64_t p = 0; p + 1 < count; ++p)
                if (at > samplePosition(n, level, p) + 1e-3 && at < samplePosition(n, level, p + 1) - 1e-3) return p;
            return -1;
        };
        auto onSample = [&](double at, int64_t n, int64_t count) -> int64_t {
            for (int64_t p = 0; p < count; ++p)
                if (std::fabs(at - samplePosition(n, level, p)) < 1e-3) return p;
            return -1;
        };
        for (const LodTileDraw& tile : tiles) {
            const GridGeometry g = lodTileGeometry(raster, tile, tiles, 0, style, {1, 1, 1}, 0, 0);
            for (int32_t k = 0; k < g.vertexCount; ++k) {
                const double column = (g.positions[3 * k] - raster.xll) / raster.cellSize;
                const double row = (raster.height - 1) - (g.positions[3 * k + 1] - raster.yll) / raster.cellSize;
                const double z = g.positions[3 * k + 2];
                int64_t p = between(column, raster.width, across), q = onSample(row, raster.height, down);
                double from, to, at, a, b;
                bool held;
                if (p >= 0 && q >= 0) {
                    a = valueAt(p, q), b = valueAt(p + 1, q);
                    from = samplePosition(raster.width, level, p), to = samplePosition(raster.width, level, p + 1);
                    at = column;
                    held = heldOff(p, across) || heldOff(p + 1, across);
                } else {
                    p = onSample(column, raster.width, across), q = between(row, raster.height, down);
                    if (p < 0 || q < 0) continue;
                    a = valueAt(p, q), b = valueAt(p, q + 1);
                    from = samplePosition(raster.height, level, q), to = samplePosition(raster.height, level, q + 1);
                    at = row;
                    held = heldOff(q, down) || heldOff(q + 1, down);
                }
                if (std::isnan(a) || std::isnan(b)) continue;
                EXPECT_NEAR(z, a + (at - from) / (to - from) * (b - a), 1e-3)
                    << "level " << level << " at column " << column << ", row " << row;
                ++checked;
                pinned += held;
            }
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(pinned, 4);
}

// Along a seam between levels the finer tile's vertices take the coarser
// tile's normals, spread along the seam as the coarser tile's triangles
// spread them: the shading is the same on both sides of the seam.
TEST(LodTileMesh, NormalsAtASeamBetweenLevelsAreTheCoarserTiles) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 200;
    spec.height = 100;
    spec.geoTransform = {0, 2, 0, 200, 0, -2};
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back(10 * std::sin(c / 4.0) + 3 * std::cos(r / 3.0) + 0.2 * c +
                                       2 * std::sin(c * 1.7 + r * 2.3));
    writeRaster(dir.file("rough.tif"), spec);
    LodTerrain terrain;
    ASSERT_TRUE(openLodTerrain(dir.file("rough.tif"), size_t{64} << 20, terrain));
    const LodRaster& raster = terrain.raster.layout;
    // West half at level 1, east half at level 0: the seam is node column 128.
    const std::vector<TileKey> keys = {{1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 2, 1}, {0, 3, 1}};
    std::map<TileKey, LodTileDraw> tiles;
    for (const TileKey& key : keys) tiles[key] = {key, lodTileSamples(terrain, key)};
    const std::vector<LodTileSurroundings> around =
        lodTileSurroundings(raster, keys, [](TileKey) { return true; }, [](TileKey) { return 1.0; });
    EXPECT_EQ(around[1].coarserAcross[1], (TileKey{1, 0, 0}));  // west of (0, 2, 0)
    EXPECT_EQ(around[2].coarserAcross[1].level, -1);             // (0, 3, 0) meets no coarser tile
    EXPECT_NE(around[1].coarserLook, 0u);
    EXPECT_EQ(around[2].coarserLook, 0u);
    LayerStyle style;
    std::map<TileKey, GridGeometry> built;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::vector<LodTileDraw> sameLevel, coarser;
        for (int n = 0; n < 8; ++n)
            if (around[i].sameLevelAround & (1u << n)) sameLevel.push_back(tiles.at(lodNeighbour(keys[i], n)));
        for (const TileKey& across : around[i].coarserAcross)
            if (across.level >= 0) coarser.push_back(tiles.at(across));
        built[keys[i]] = lodTileGeometry(raster, tiles.at(keys[i]), sameLevel, 0, style, {1, 1, 1}, 0, 0, coarser);
    }
    const float seamX = static_cast<float>(raster.xll + 128 * raster.cellSize);
    struct Node {
        float y, n[3];
    };
    auto seamNodes = [&](const GridGeometry& g) {
        std::vector<Node> nodes;
        for (int32_t k = 0; k < g.vertexCount; ++k)
            if (g.positions[3 * k] == seamX)
                nodes.push_back(
                    {g.positions[3 * k + 1], {g.normals[3 * k], g.normals[3 * k + 1], g.normals[3 * k + 2]}});
        std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.y > b.y; });
        return nodes;
    };
    const std::vector<Node> coarse = seamNodes(built.at({1, 0, 0}));
    ASSERT_GE(coarse.size(), 40u);
    int compared = 0;
    double worstBefore = 0;  // how far the fine samples' own normals lie from the coarse ones
    for (const TileKey& key : {TileKey{0, 2, 0}, TileKey{0, 2, 1}}) {
        const GridGeometry own = lodTileGeometry(raster, tiles.at(key), {}, 0, style, {1, 1, 1}, 0, 0);
        const std::vector<Node> fine = seamNodes(built.at(key)), alone = seamNodes(own);
        ASSERT_EQ(fine.size(), alone.size());
        for (size_t f = 0; f < fine.size(); ++f) {
            for (size_t i = 0; i + 1 < coarse.size(); ++i) {
                if (fine[f].y > coarse[i].y || fine[f].y < coarse[i + 1].y) continue;
                const double t = (coarse[i].y - fine[f].y) / (coarse[i].y - coarse[i + 1].y);
                for (int c = 0; c < 3; ++c) {
                    const double expected = coarse[i].n[c] + t * (coarse[i + 1].n[c] - coarse[i].n[c]);
                    EXPECT_NEAR(fine[f].n[c], expected, 1e-4) << "y " << fine[f].y;
                    worstBefore = std::max(worstBefore, std::fabs(alone[f].n[c] - expected));
                }
                ++compared;
                break;
            }
        }
    }
    EXPECT_GT(compared, 80);
    EXPECT_GT(worstBefore, 0.05);  // the seam shows the fault it guards against
}

// A coarse tile's skirt hangs where the finer tiles across its edge have
// ground, not over their no-data: there nothing hides it, and it would stand
// as a wall at the no-data border.
TEST(LodTileMesh, NoSkirtHangsOverTheNoDataOfAFinerTileAcross) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 200;
    spec.height = 100;
    spec.geoTransform = {0, 2, 0, 200, 0, -2};
    spec.hasNoData = true;
    spec.noData = -9999;
    // A strip of no-data one cell wide along the seam (node column 128), rows 30 to 60: the
    // level-0 samples on the seam have none there, the level-1 ones (blocks of two) have values.
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back(c == 128 && r >= 30 && r <= 60 ? spec.noData
                                                                      : 10 * std::sin(c / 4.0) + 3 * std::cos(r / 3.0));
    writeRaster(dir.file("strip.tif"), spec);
    LodTerrain terrain;
    ASSERT_TRUE(openLodTerrain(dir.file("strip.tif"), size_t{64} << 20, terrain));
    const LodRaster& raster = terrain.raster.layout;
    const std::vector<TileKey> keys = {{1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 2, 1}, {0, 3, 1}};
    std::map<TileKey, LodTileDraw> tiles;
    for (const TileKey& key : keys) tiles[key] = {key, lodTileSamples(terrain, key)};
    const std::vector<LodTileSurroundings> around =
        lodTileSurroundings(raster, keys, [](TileKey) { return true; }, [](TileKey) { return 1.0; });
    std::vector<LodTileDraw> bare;
    for (const TileKey& key : around[0].finerAcross)
        if (facingEdgeHasNoData(raster, key, *tiles.at(key).samples, keys[0])) bare.push_back(tiles.at(key));
    ASSERT_EQ(bare.size(), 1u);  // (0, 2, 0) only: rows 30 to 60 lie in its rows
    EXPECT_EQ(bare[0].key, (TileKey{0, 2, 0}));
    LayerStyle style;
    const float seamX = static_cast<float>(raster.xll + 128 * raster.cellSize);
    const float stripNorth = static_cast<float>(raster.yll + (99 - 30) * raster.cellSize);
    const float stripSouth = static_cast<float>(raster.yll + (99 - 60) * raster.cellSize);
    // Skirt triangles on the seam: all inside the strip, and all beside it.
    auto seamSkirts = [&](const std::vector<LodTileDraw>& finer, int& inside, int& beside) {
        const GridGeometry g = lodTileGeometry(raster, tiles.at(keys[0]), {}, 5, style, {1, 1, 1}, 0, 0, {}, finer);
        ASSERT_GE(g.surfaceTriangleIndices, 0);
        inside = beside = 0;
        for (size_t t = static_cast<size_t>(g.surfaceTriangleIndices); t + 2 < g.triangleIndices.size(); t += 3) {
            float north = -1e30f, south = 1e30f;
            bool onSeam = true;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = g.triangleIndices[t + c];
                onSeam = onSeam && g.positions[3 * v] == seamX;
                north = std::max(north, g.positions[3 * v + 1]);
                south = std::min(south, g.positions[3 * v + 1]);
            }
            if (!onSeam) continue;
            if (south < stripNorth && north > stripSouth) ++inside;
            else ++beside;
        }
    };
    int inside = 0, beside = 0;
    seamSkirts(bare, inside, beside);
    EXPECT_EQ(inside, 0);
    EXPECT_GT(beside, 20);
    seamSkirts({}, inside, beside);  // told of no finer tile, it hangs there too
    EXPECT_GT(inside, 0);
}
