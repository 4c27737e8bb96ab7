// GDAL's block cache under lod stays within its share of the lod memory
// bound, however much of the raster the tiles have read.
#include <string>

#include <gdal.h>
#include <gtest/gtest.h>

#include "model/lod_memory_shares.h"
#include "readers/raster_tiles.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

TEST(LodGdalCache, StaysWithinItsShareOfTheLodBound) {
    TempDir dir;
    constexpr int kSide = 1024;  // 4 MB of cells
    RasterSpec spec;
    spec.width = spec.height = kSide;
    spec.geoTransform = {0, 1, 0, kSide, 0, -1};
    for (int k = 0; k < kSide * kSide; ++k) spec.rowsTopDown.push_back(k % 977);
    writeRaster(dir.file("dem.tif"), spec);
    writeTextFile(dir.file("scene.txt"), "grid " + dir.file("dem.tif") + " 200 180 150\nlod 1\n");

    const GIntBig before = GDALGetCacheMax64();
    ViewerContext ctx;
    ctx.lod.memoryBytes = size_t{16} << 20;
    double x = 0, y = 0, z = 0;
    {
        MessageCapture quiet;
        ASSERT_TRUE(loadSceneFile(dir.file("scene.txt"), ctx, x, y, z));
    }
    ASSERT_TRUE(ctx.lod.enabled);
    // Every cell, as the finest tiles of a close flight read them.
    TiledRaster raster;
    ASSERT_TRUE(openTiledRaster(dir.file("dem.tif"), raster));
    const int64_t tiles = levelTiles(kSide, 0);
    for (int32_t ty = 0; ty < tiles; ++ty)
        for (int32_t tx = 0; tx < tiles; ++tx) {
            TileSamples samples;
            ASSERT_TRUE(readTileSamples(raster, {0, tx, ty}, samples));
        }
    const GIntBig used = GDALGetCacheUsed64();
    GDALSetCacheMax64(before);
    EXPECT_GT(lodGdalCacheBytes(ctx.lod), size_t{0});
    EXPECT_LE(used, static_cast<GIntBig>(lodGdalCacheBytes(ctx.lod)));
}
