// Tile samples read from a raster at each level, and the tile cache's bound.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "model/memory_limits.h"
#include "model/no_data.h"
#include "readers/raster_reader.h"
#include "readers/raster_tile_cache.h"
#include "readers/raster_tiles.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// 150 x 100 cells of a sloping, rippled surface with a few no-data cells.
RasterSpec slopeWithHoles(GDALDataType type) {
    // Every value is a whole number after std::round, so GDT_Int32 stores the same surface as
    // GDT_Float32 and both element types can be checked against one reader.
    RasterSpec spec;
    spec.width = 150;
    spec.height = 100;
    // GDAL geotransform order: west edge 1000, cell width 2, north edge 5000, and a negative cell
    // height of -2 so rows run from north to south.
    spec.geoTransform = {1000, 2, 0, 5000, 0, -2};
    spec.type = type;
    spec.hasNoData = true;
    spec.noData = -9999;
    // A cell is a hole where (7c + 3r) mod 11 is 0, e.g. (0, 0) and (11, 0); elsewhere (c, r) =
    // (3, 0) gives round(1.5 + 0) = 2.
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back((c * 7 + r * 3) % 11 == 0 ? -9999 : std::round(c * 0.5 + 10 * std::sin(r * 0.3)));
    return spec;
}

// Records a non-fatal failure naming level/tx/ty when readTileSamples returns false, then returns
// samples as that call left them, so the test goes on to its size checks.
TileSamples readTile(const TiledRaster& raster, TileKey key) {
    TileSamples samples;
    EXPECT_TRUE(readTileSamples(raster, key, samples)) << key.level << "/" << key.tx << "/" << key.ty;
    return samples;
}

}  // namespace

TEST(RasterTiles, LevelZeroSamplesAreTheGridReadersValues) {
    for (GDALDataType type : {GDT_Float32, GDT_Int32}) {
        TempDir dir;
        const std::string path = dir.file("slope.tif");
        writeRaster(path, slopeWithHoles(type));
        FloatArray values;
        RasterPlacement placement;
        {
            MessageCapture quiet;
            readGridRaster(path, values, placement);
        }
        // A structured binding takes RasterPlacement's members in declaration order, so these six
        // names must follow that order.
        const auto [width, height, xll, yll, cellSize, noData] = placement;

        TiledRaster raster;
        ASSERT_TRUE(openTiledRaster(path, raster));
        EXPECT_EQ(raster.layout.width, width);
        EXPECT_EQ(raster.layout.height, height);
        EXPECT_EQ(raster.layout.xll, xll);
        EXPECT_EQ(raster.layout.yll, yll);
        EXPECT_EQ(raster.layout.cellSize, cellSize);
        int holes = 0;
        for (int32_t ty = 0; ty < levelTiles(height, 0); ++ty)
            for (int32_t tx = 0; tx < levelTiles(width, 0); ++tx) {
                const TileSpan span = tileSpan(raster.layout, {0, tx, ty});
                const TileSamples samples = readTile(raster, {0, tx, ty});
                ASSERT_EQ(samples.columns, span.columns);
                ASSERT_EQ(samples.rows, span.rows);
                for (int32_t b = 0; b < span.rows; ++b)
                    for (int32_t a = 0; a < span.columns; ++a) {
                        // span.p0 and span.q0 place the tile's first sample on the grid; rows are
                        // counted from the north edge.
                        const int64_t column = span.p0 + a, northRow = span.q0 + b;
                        // The grid reader's array runs south row first, so north row 0 of this
                        // 100-row raster is array row 99.
                        const float cell = values[(height - 1 - northRow) * width + column];
                        const float sample = samples.values[b * span.columns + a];
                        // A no-data cell of either element type must come out of the tile as NaN,
                        // not as -9999.
                        if (isNoData(cell, noData)) {
                            EXPECT_TRUE(std::isnan(sample)) << column << "," << northRow;
                            ++holes;
                        } else {
                            EXPECT_EQ(sample, cell) << column << "," << northRow;
                        }
                    }
            }
        EXPECT_GT(holes, 0);
    }
}

TEST(RasterTiles, CoarseSamplesAverageTheirBlockWithOrWithoutOverviews) {
    TempDir dir;
    const RasterSpec spec = slopeWithHoles(GDT_Float32);
    const std::string plain = dir.file("plain.tif"), viewed = dir.file("viewed.tif");
    writeRaster(plain, spec);
    writeRaster(viewed, spec);
    {
        // Overviews at factors 2 and 4 with AVERAGE resampling, built on every band (band count 0)
        // with no progress callback; closing the dataset writes them before openTiledRaster reads
        // the file.
        GDALDataset* d = GDALDataset::FromHandle(GDALOpen(viewed.c_str(), GA_ReadOnly));
        ASSERT_NE(d, nullptr);
        int factors[] = {2, 4};
        ASSERT_EQ(d->BuildOverviews("AVERAGE", 2, factors, 0, nullptr, nullptr, nullptr), CE_None);
        GDALClose(d);
    }
    TiledRaster without, with;
    ASSERT_TRUE(openTiledRaster(plain, without));
    ASSERT_TRUE(openTiledRaster(viewed, with));
    EXPECT_FALSE(without.hasOverviews);
    EXPECT_TRUE(with.hasOverviews);

    // Level 1, tile (0, 0): sample (a, b) is the mean of the cells it has in
    // columns 2a, 2a + 1 and rows 2b, 2b + 1 (north first).
    const TileSamples direct = readTile(without, {1, 0, 0});
    const TileSamples fromOverview = readTile(with, {1, 0, 0});
    // Level 1 halves the 100 rows to 50; the 65 columns cover grid columns 0 to 129, inside the
    // 150.
    ASSERT_EQ(direct.columns, 65);
    ASSERT_EQ(direct.rows, 50);
    for (int32_t b = 0; b < direct.rows; ++b)
        for (int32_t a = 0; a < direct.columns; ++a) {
            double sum = 0;
            int count = 0;
            for (int r = 2 * b; r < 2 * b + 2; ++r)
                for (int c = 2 * a; c < 2 * a + 2; ++c) {
                    // rowsTopDown is north row first, so the index r * width + c needs no flip,
                    // unlike the grid reader's array in the test above.
                    const double cell = spec.rowsTopDown[r * spec.width + c];
                    if (cell != spec.noData) sum += cell, ++count;
                }
            const float d = direct.values[b * direct.columns + a], o = fromOverview.values[b * direct.columns + a];
            if (count == 0) {
                EXPECT_TRUE(std::isnan(d) && std::isnan(o)) << a << "," << b;
                continue;
            }
            // The tile holds floats and the mean is a double, hence the 1e-4 tolerance.
            EXPECT_NEAR(d, sum / count, 1e-4) << a << "," << b;
            EXPECT_NEAR(o, sum / count, 1e-4) << a << "," << b;
        }
    EXPECT_LT(direct.minZ, direct.maxZ);
}

TEST(RasterTiles, MissingFileAndMissingTileGetAMessage) {
    TempDir dir;
    TiledRaster raster;
    MessageCapture messages;
    EXPECT_FALSE(openTiledRaster(dir.file("none.tif"), raster));
    EXPECT_NE(messages.take().find("could not be opened"), std::string::npos);
    writeRaster(dir.file("small.tif"), slopeWithHoles(GDT_Float32));
    ASSERT_TRUE(openTiledRaster(dir.file("small.tif"), raster));
    TileSamples samples;
    // Discards the open failure's message so the check below sees only what the two tile reads
    // print.
    messages.take();
    // Column 5 lies past the level-0 tiles of this 150-column raster, and level -1 is not a level,
    // so both reads must fail.
    EXPECT_FALSE(readTileSamples(raster, {0, 5, 0}, samples));
    EXPECT_FALSE(readTileSamples(raster, {-1, 0, 0}, samples));
    EXPECT_NE(messages.take().find("does not exist"), std::string::npos);
}

TEST(TileCache, EvictsTheLeastRecentlyUsedWithinTheBound) {
    auto tile = [](size_t floats) {
        auto samples = std::make_shared<TileSamples>();
        samples->values.resize(floats);
        return std::shared_ptr<const TileSamples>(samples);
    };
    // The cost the cache is held to for one 1000-float tile: its sample bytes plus four key sizes,
    // as the sum checked after three keeps shows.
    const size_t one = tileSampleBytes(*tile(1000)) + sizeof(CachedTileKey) * 4;
    TileCache cache;
    cache.byteBound = 3 * one;
    const TileKey a{0, 0, 0}, b{0, 1, 0}, c{0, 2, 0}, d{0, 3, 0};
    keepTile(cache, 1, a, tile(1000));
    keepTile(cache, 1, b, tile(1000));
    keepTile(cache, 1, c, tile(1000));
    EXPECT_EQ(cache.tiles.bytes, 3 * one);
    ASSERT_NE(findTile(cache, 1, a), nullptr);  // a is now the most recent: b goes first
    // After a, b, c are kept and a is found, recency runs a, c, b (oldest last); finding b and
    // then a leaves a, b, c, so keeping d must drop c.
    const auto held = findTile(cache, 1, b);
    findTile(cache, 1, a);
    keepTile(cache, 1, d, tile(1000));
    EXPECT_EQ(findTile(cache, 1, c), nullptr);
    EXPECT_NE(findTile(cache, 1, a), nullptr);
    EXPECT_NE(findTile(cache, 1, b), nullptr);
    EXPECT_NE(findTile(cache, 1, d), nullptr);
    EXPECT_EQ(held->values.size(), 1000u);  // a tile handed out outlives its eviction
    EXPECT_LE(cache.tiles.bytes, cache.byteBound);

    keepTile(cache, 1, a, tile(1000));  // replaced, not counted twice
    EXPECT_EQ(cache.tiles.bytes, 3 * one);
    keepTile(cache, 1, {5, 0, 0}, tile(4000));  // alone larger than the bound: not kept
    EXPECT_EQ(findTile(cache, 1, {5, 0, 0}), nullptr);
    EXPECT_EQ(cache.tiles.bytes, 3 * one);
    // Sizes run 500 + (37k mod 900), from 500 to 1399 floats, so some tiles outweigh one slot and
    // several may have to go at once.
    for (int32_t k = 0; k < 50; ++k) {
        keepTile(cache, 1, {1, k, 0}, tile(500 + 37 * k % 900));
        EXPECT_LE(cache.tiles.bytes, cache.byteBound);
    }
    EXPECT_EQ(cache.tiles.index.size(), cache.tiles.recent.size());
}

TEST(TileCache, TheBoundHoldsForEveryRasterTogetherAndUnderCappedMemory) {
    auto tile = [] {
        auto samples = std::make_shared<TileSamples>();
        samples->values.resize(1000);
        return std::shared_ptr<const TileSamples>(samples);
    };
    const size_t one = tileSampleBytes(*tile()) + sizeof(CachedTileKey) * 4;
    // What the data rule keeps back from the memory available, found as the program finds it.
    capAvailableMemory(int64_t{256} << 20);
    const int64_t reserve = (int64_t{256} << 20) - memoryForDataBytes();
    struct Case {
        const char* what;
        int64_t capTiles;     // memory available for data, in tiles; -1: not capped
        size_t boundTiles;    // the memory bound of everything held
        size_t besidesTiles;  // what another raster holds besides its tiles, before and after
        size_t besidesAfter;
        std::vector<char> held;  // after: keep a, b, c; find a; keep d; fit again
    };
    // Third case: a bound of 5 tiles less 2 for the other raster leaves 3, so a, c, d stay; when
    // the other grows to 4, room for 1 is left and only d, the newest, stays. Fourth case: 2 tiles
    // of memory drop a when c comes in, so finding a misses and keeping d then drops b.
    const Case cases[] = {
        {"the bound alone: b, least recently used, goes", -1, 3, 0, 0, {'a', 'c', 'd'}},
        {"another raster's geometry counts", -1, 5, 2, 2, {'a', 'c', 'd'}},
        {"the other raster grows: the oldest go", -1, 5, 2, 4, {'d'}},
        {"two tiles' memory available: a goes before it is found again", 2, 1000, 0, 0, {'c', 'd'}},
        {"available memory below the bound and the bound below it", 5, 3, 0, 0, {'a', 'c', 'd'}},
    };
    for (const Case& c : cases) {
        capAvailableMemory(c.capTiles < 0 ? -1 : reserve + c.capTiles * static_cast<int64_t>(one));
        TileCache cache;
        const uint32_t mine = addTileSource(cache), other = addTileSource(cache);
        ASSERT_NE(mine, other);
        // Bytes another source holds outside its tiles count against the same bound as the tiles
        // themselves.
        cache.besides[other] = c.besidesTiles * one;
        fitTileCache(cache, c.boundTiles * one);
        auto key = [](char name) { return TileKey{0, name - 'a', 0}; };
        keepTile(cache, mine, key('a'), tile());
        keepTile(cache, mine, key('b'), tile());
        keepTile(cache, mine, key('c'), tile());
        findTile(cache, mine, key('a'));
        keepTile(cache, mine, key('d'), tile());
        cache.besides[other] = c.besidesAfter * one;
        fitTileCache(cache, c.boundTiles * one);
        std::vector<char> held;
        for (char name : {'a', 'b', 'c', 'd'})
            if (holdsTile(cache, mine, key(name))) held.push_back(name);
        EXPECT_EQ(held, c.held) << c.what;
        EXPECT_LE(cache.tiles.bytes + cache.besides[other], c.boundTiles * one) << c.what;
        // Tiles are keyed by source as well as by TileKey, so mine's tile a is not other's.
        EXPECT_FALSE(holdsTile(cache, other, key('a'))) << c.what;
    }
    capAvailableMemory(-1);

    // A raster dropped takes its tiles and its other holdings with it.
    TileCache cache;
    const uint32_t first = addTileSource(cache), second = addTileSource(cache);
    keepTile(cache, first, {0, 0, 0}, tile());
    keepTile(cache, second, {0, 0, 0}, tile());
    cache.besides[first] = 5;
    // After the drop only second's tile remains, so the bytes fall to one tile's cost and first's
    // besides entry is gone.
    dropTileSource(cache, first);
    EXPECT_FALSE(holdsTile(cache, first, {0, 0, 0}));
    EXPECT_TRUE(holdsTile(cache, second, {0, 0, 0}));
    EXPECT_EQ(cache.tiles.bytes, one);
    EXPECT_EQ(cache.besides.count(first), 0u);
}
