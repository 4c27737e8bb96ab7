// The cache of built lod tiles: reused by key, evicted least recently used
// first within its bound (never a tile a draw list holds), forgotten per
// owner when its look changes or it goes; each buffer released once.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/lod_tile_geometry_cache.h"

namespace {

std::vector<uint32_t> released;

void recordRelease(GLObjectKind, uint32_t name) { released.push_back(name); }

// A built tile of `bytes` whose vertex buffer is named `name`.
std::shared_ptr<const LodTileBuffers> tileOf(uint32_t name, size_t bytes) {
    auto tile = std::make_shared<LodTileBuffers>();
    tile->vertices = GLBuffer(name);
    tile->bytes = bytes;
    return tile;
}

class LodTileGeometryCacheTest : public testing::Test {
protected:
    void SetUp() override {
        released.clear();
        setGLRelease(recordRelease);
    }
    void TearDown() override { setGLRelease(nullptr); }
};

}  // namespace

TEST_F(LodTileGeometryCacheTest, ReusesTilesAndEvictsTheLeastRecentlyUsedWithinTheBound) {
    LodTileGeometryCache cache;
    const uint32_t owner = addTileGeometryOwner(cache);
    const TileKey keys[4] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) keepTileGeometry(cache, owner, keys[i], {uint8_t(i), 2.0 * i}, tileOf(10 + i, 100));
    EXPECT_EQ(cache.tiles.bytes, 400u);
    EXPECT_EQ(tileGeometryBytes(cache, owner), 400u);
    // Found again for the variant it was built for, and only for it.
    EXPECT_NE(findTileGeometry(cache, owner, keys[0], {0, 0.0}), nullptr);
    EXPECT_EQ(findTileGeometry(cache, owner, keys[0], {0, 1.0}), nullptr);
    EXPECT_EQ(findTileGeometry(cache, owner + 1, keys[0], {0, 0.0}), nullptr);
    // keys[0] was used last but one: keys[1] and keys[2] are the least recent.
    findAnyTileGeometry(cache, owner, keys[3]);
    fitTileGeometry(cache, 250);
    EXPECT_EQ(cache.tiles.bytes, 200u);
    EXPECT_TRUE(holdsTileGeometry(cache, owner, keys[0]));
    EXPECT_FALSE(holdsTileGeometry(cache, owner, keys[1]));
    EXPECT_FALSE(holdsTileGeometry(cache, owner, keys[2]));
    EXPECT_TRUE(holdsTileGeometry(cache, owner, keys[3]));
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<uint32_t>{11, 12}));
    // A tile a draw list holds stays, even over the bound.
    const std::shared_ptr<const LodTileBuffers> drawn = findAnyTileGeometry(cache, owner, keys[0])->buffers;
    fitTileGeometry(cache, 0);
    EXPECT_TRUE(holdsTileGeometry(cache, owner, keys[0]));
    EXPECT_FALSE(holdsTileGeometry(cache, owner, keys[3]));
    EXPECT_EQ(cache.tiles.bytes, 100u);
    // Built again for other neighbours, twice: both kept beside the first;
    // a fourth variant takes the place of the least recently used one not drawn.
    keepTileGeometry(cache, owner, keys[0], {1, 5.0}, tileOf(20, 150));
    keepTileGeometry(cache, owner, keys[0], {2, 5.0}, tileOf(21, 150));
    EXPECT_EQ(cache.tiles.bytes, 400u);
    EXPECT_EQ(findAnyTileGeometry(cache, owner, keys[0])->variant, (LodTileVariant{2, 5.0}));
    findTileGeometry(cache, owner, keys[0], {1, 5.0});
    keepTileGeometry(cache, owner, keys[0], {3, 5.0}, tileOf(22, 150));
    EXPECT_NE(findTileGeometry(cache, owner, keys[0], {0, 0.0}), nullptr);  // drawn
    EXPECT_NE(findTileGeometry(cache, owner, keys[0], {1, 5.0}), nullptr);
    EXPECT_EQ(findTileGeometry(cache, owner, keys[0], {2, 5.0}), nullptr);
    EXPECT_NE(findTileGeometry(cache, owner, keys[0], {3, 5.0}), nullptr);
    EXPECT_EQ(cache.tiles.bytes, 400u);
    // The same variant built again replaces its own.
    keepTileGeometry(cache, owner, keys[0], {3, 5.0}, tileOf(23, 150));
    EXPECT_EQ(cache.tiles.bytes, 400u);
    EXPECT_EQ(std::count(released.begin(), released.end(), 10u), 0);  // still drawn
    EXPECT_EQ(std::count(released.begin(), released.end(), 21u), 1);
    EXPECT_EQ(std::count(released.begin(), released.end(), 22u), 1);
}

TEST_F(LodTileGeometryCacheTest, AChangedLookOrAGoneOwnerForgetsOnlyThatOwnersTiles) {
    LodTileGeometryCache cache;
    const uint32_t terrain = addTileGeometryOwner(cache), water = addTileGeometryOwner(cache);
    ASSERT_NE(terrain, water);
    LayerStyle style;
    const Color brown{0.6f, 0.5f, 0.4f};
    setTileGeometryLook(cache, terrain, lodTileLook(style, brown));
    setTileGeometryLook(cache, water, lodTileLook(style, brown, 0.01));
    keepTileGeometry(cache, terrain, {0, 0, 0}, {}, tileOf(1, 10));
    keepTileGeometry(cache, water, {0, 0, 0}, {}, tileOf(2, 10));
    // The same look again keeps the tiles.
    setTileGeometryLook(cache, terrain, lodTileLook(style, brown));
    EXPECT_TRUE(holdsTileGeometry(cache, terrain, {0, 0, 0}));
    // A ramp's range, a flat colour or a threshold is another look.
    LayerStyle ramped = style;
    ramped.rampReady = true;
    ramped.min = 0, ramped.max = 10;
    LayerStyle wider = ramped;
    wider.max = 20;
    const uint64_t looks[] = {lodTileLook(style, brown), lodTileLook(ramped, brown), lodTileLook(wider, brown),
                              lodTileLook(style, {0.6f, 0.5f, 0.5f}), lodTileLook(style, brown, 0.01)};
    for (size_t a = 0; a < 5; ++a)
        for (size_t b = a + 1; b < 5; ++b) EXPECT_NE(looks[a], looks[b]) << a << " " << b;
    setTileGeometryLook(cache, terrain, lodTileLook(wider, brown));
    EXPECT_FALSE(holdsTileGeometry(cache, terrain, {0, 0, 0}));
    EXPECT_TRUE(holdsTileGeometry(cache, water, {0, 0, 0}));
    EXPECT_EQ(released, std::vector<uint32_t>{1});
    dropTileGeometryOwner(cache, water);
    EXPECT_FALSE(holdsTileGeometry(cache, water, {0, 0, 0}));
    EXPECT_EQ(released, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(cache.tiles.bytes, 0u);
}
