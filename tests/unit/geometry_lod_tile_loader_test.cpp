// Tiles read on the loader's worker thread: what it reads, in which order,
// and that a request no longer wanted is dropped.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/lod_terrain.h"
#include "geometry/lod_tile_loader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// 300 x 200 cells: root level 3, rough enough that every tile has an error.
std::string writeRidges(TempDir& dir) {
    // The geo transform puts the top-left corner at (0, 200) with cells of 1 and y falling
    // southward, so the nested loop must push exactly width times height values, row by row from
    // the top.
    RasterSpec spec;
    spec.width = 300;
    spec.height = 200;
    spec.geoTransform = {0, 1, 0, 200, 0, -1};
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back(30 * std::sin(c / 9.0) * std::cos(r / 13.0) + 4 * std::sin(c / 2.0 + r / 3.0));
    const std::string path = dir.file("ridges.tif");
    writeRaster(path, spec);
    return path;
}

// Returns at once when nothing is pending; callers loop around it and takeArrivals, since one wait
// may return after only some of the expected arrivals.
void waitUntilIdle(TileLoader& loader) {
    while (tilesPending(loader) && !tilesArrived(loader)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Arrived; the worker may still be reading the next request.
    std::lock_guard<std::mutex> held(loader.lock);
}

// Keeps only the keys, so that request lists can be compared by which tiles they name and in what
// order.
std::vector<TileKey> keysOf(const std::vector<TileRequest>& requests) {
    std::vector<TileKey> keys;
    for (const TileRequest& r : requests) keys.push_back(r.key);
    return keys;
}

}  // namespace

TEST(LodTileLoader, ReadsWhatIsStillWantedInTheOrderWanted) {
    TempDir dir;
    const std::string path = writeRidges(dir);
    const auto loader = startTileLoader(path);
    {
        // No room for arrivals: the worker takes nothing while the requests change.
        std::lock_guard<std::mutex> held(loader->lock);
        loader->arrivedCap = 0;
    }
    std::vector<TileRequest> first(3), second(2);
    first[0].key = {3, 0, 0}, first[1].key = {2, 1, 0}, first[2].key = {1, 0, 1};
    second[0].key = {1, 2, 1}, second[0].info = true, second[1].key = {0, 4, 3};
    // The second call replaces the first list rather than adding to it, so none of the first three
    // keys should ever be read.
    wantTiles(*loader, first);
    wantTiles(*loader, second);
    {
        std::lock_guard<std::mutex> held(loader->lock);
        // Only the second list's keys, in its order, are still wanted; the first list's three keys
        // were dropped unread.
        EXPECT_TRUE(keysOf({loader->wanted.begin(), loader->wanted.end()}) == keysOf(second));
        // Restores room for 64 MiB of arrivals, so once the lock is released the worker can take
        // the wanted requests.
        loader->arrivedCap = size_t{64} << 20;
    }
    loader->wake.notify_all();
    std::vector<TileArrival> arrivals;
    // Waits until both requests have arrived, in case the worker delivers them across separate
    // takes.
    while (arrivals.size() < 2) {
        waitUntilIdle(*loader);
        for (TileArrival& a : takeArrivals(*loader)) arrivals.push_back(std::move(a));
    }
    EXPECT_FALSE(tilesPending(*loader));
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[0].key, second[0].key);
    EXPECT_EQ(arrivals[1].key, second[1].key);

    // The worker's tiles and error are those the drawing thread reads itself.
    LodTerrain terrain;
    // Opened on this thread so the worker's results can be compared with a direct read of the same
    // file.
    ASSERT_TRUE(openLodTerrain(path, size_t{64} << 20, terrain));
    TileInfo info;
    ASSERT_TRUE(lodTileInfo(terrain, second[0].key, info));
    ASSERT_TRUE(arrivals[0].hasInfo);
    EXPECT_EQ(arrivals[0].info.geometricError, info.geometricError);
    EXPECT_EQ(arrivals[0].info.minZ, info.minZ);
    EXPECT_EQ(arrivals[0].info.maxZ, info.maxZ);
    EXPECT_GT(info.geometricError, 0);
    // With info requested, the arrival holds the tile's own samples plus one set for each child
    // that tileChildren lists.
    EXPECT_EQ(arrivals[0].samples.size(), 1 + tileChildren(terrain.raster.layout, second[0].key).size());
    EXPECT_FALSE(arrivals[1].hasInfo);
    // Without info, only the tile's own samples come.
    ASSERT_EQ(arrivals[1].samples.size(), 1u);
    EXPECT_EQ(arrivals[1].samples[0].second->values, lodTileSamples(terrain, second[1].key)->values);
}

TEST(LodTileLoader, HeldSamplesAreNotReadAgainAndUnreadableTilesAreNamed) {
    TempDir dir;
    const std::string path = writeRidges(dir);
    LodTerrain terrain;
    ASSERT_TRUE(openLodTerrain(path, size_t{64} << 20, terrain));
    const auto loader = startTileLoader(path);
    std::vector<TileRequest> requests(2);
    requests[0].key = {2, 0, 0};
    requests[0].info = true;
    // The tile's own samples are passed as already held, so only its children's samples should
    // come back.
    requests[0].held.emplace_back(TileKey{2, 0, 0}, lodTileSamples(terrain, {2, 0, 0}));
    requests[1].key = {0, 40, 0};  // no such tile
    MessageCapture messages;
    wantTiles(*loader, requests);
    std::vector<TileArrival> arrivals;
    while (arrivals.size() < 2) {
        waitUntilIdle(*loader);
        for (TileArrival& a : takeArrivals(*loader)) arrivals.push_back(std::move(a));
    }
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_TRUE(arrivals[0].hasInfo);
    EXPECT_EQ(arrivals[0].samples.size(), tileChildren(terrain.raster.layout, {2, 0, 0}).size());
    for (const KeyedSamples& s : arrivals[0].samples) EXPECT_FALSE(s.first == (TileKey{2, 0, 0}));
    EXPECT_FALSE(arrivals[1].hasInfo);
    // The missing tile is reported by key in the arrival, and the captured message says it does
    // not exist.
    EXPECT_TRUE(arrivals[1].unreadable == (std::vector<TileKey>{{0, 40, 0}}));
    EXPECT_NE(messages.take().find("does not exist"), std::string::npos);
}
