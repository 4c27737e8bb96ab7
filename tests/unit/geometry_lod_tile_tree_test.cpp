// Which tiles of the level-of-detail tree a view draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "geometry/lod_tile_tree.h"

namespace {

// 64 x 64 tiles of 64 quads: the root is level 6.
const LodRaster kSquare{4097, 4097, 0, 0, 1};

// An error that doubles with each level, as for terrain of even roughness.
TileInfo evenRoughness(TileKey key) {
    TileInfo info;
    info.geometricError = key.level == 0 ? 0 : 0.05 * std::ldexp(1.0, key.level);
    return info;
}

LodView viewFrom(double x, double y, double z, double pixels = 1) {
    LodView view;
    view.eyeX = x;
    view.eyeY = y;
    view.eyeZ = z;
    view.viewportHeight = 1000;
    view.maxPixelError = pixels;
    return view;
}

// Level of the drawn tile that covers each level-0 tile; fails the test when
// a level-0 tile is covered by none or by more than one drawn tile.
std::map<std::pair<int32_t, int32_t>, int32_t> coveringLevels(const LodRaster& raster,
                                                              const std::vector<TileKey>& tiles) {
    std::map<std::pair<int32_t, int32_t>, int32_t> levels;
    for (int32_t ty = 0; ty < levelTiles(raster.height, 0); ++ty)
        for (int32_t tx = 0; tx < levelTiles(raster.width, 0); ++tx) {
            int found = 0;
            for (const TileKey& t : tiles)
                if ((tx >> t.level) == t.tx && (ty >> t.level) == t.ty) {
                    ++found;
                    levels[{tx, ty}] = t.level;
                }
            EXPECT_EQ(found, 1) << "level-0 tile " << tx << "," << ty;
        }
    return levels;
}

int32_t levelAt(const std::vector<TileKey>& tiles, double x, double y) {
    for (const TileKey& t : tiles) {
        const int64_t cells = int64_t{kTileQuads} << t.level;
        const int64_t row = kSquare.height - 1 - static_cast<int64_t>(y);  // north first
        if (static_cast<int64_t>(x) / cells == t.tx && row / cells == t.ty) return t.level;
    }
    return -1;
}

}  // namespace

TEST(LodTileTree, RootIsTheFirstLevelWithOneTile) {
    struct Case {
        int64_t width, height;
        int32_t root;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{65, 65, 0}, Case{66, 66, 1}, Case{4097, 4097, 6},
                          Case{1000, 300, 4}, Case{40000, 40000, 10}}) {
        const LodRaster raster{c.width, c.height, 0, 0, 1};
        EXPECT_EQ(rootLevel(raster), c.root) << c.width << " x " << c.height;
        const TileSpan span = tileSpan(raster, {c.root, 0, 0});
        EXPECT_EQ(span.columns, levelSamples(c.width, c.root));
        EXPECT_EQ(span.rows, levelSamples(c.height, c.root));
    }
}

TEST(LodTileTree, EdgeSamplesArePinnedToTheBorder) {
    // 1000 nodes at level 3: 125 blocks of 8; inner samples at block centres.
    EXPECT_EQ(samplePosition(1000, 3, 0), 0);
    EXPECT_EQ(samplePosition(1000, 3, 1), 11.5);
    EXPECT_EQ(samplePosition(1000, 3, 124), 999);
    EXPECT_EQ(samplePosition(1000, 3, 64), 512);  // a tile edge: the same node at every level
    EXPECT_EQ(samplePosition(1000, 2, 128), 512);
    EXPECT_EQ(samplePosition(1000, 2, 127), 509.5);
    EXPECT_EQ(samplePosition(1000, 0, 417), 417);
}

TEST(LodTileTree, LevelsFollowTheDistanceToTheEye) {
    struct Case {
        double eyeX, eyeY, eyeZ;
        double x, y;     // a point of the raster
        int32_t level;   // of the drawn tile over it
    };
    // Split while 0.05 * 2^L * 1000 / (2 d tan 30deg) > 1, i.e. d < 43.3 * 2^L.
    const Case cases[] = {
        {2048, 2048, 1e6, 2048, 2048, 6},  // far above: the root alone
        {2048, 2048, 3000, 100, 100, 6},   // 3000 > 2771
        {2048, 2048, 2500, 100, 100, 5},   // 2500 < 2771, but > 1386
        {100, 100, 50, 100, 100, 0},       // right under the eye: full resolution
        {100, 100, 50, 1000, 100, 3},      // 418 away: 346 < 418 < 693
        {100, 100, 50, 4000, 4000, 5},     // 2777 away: 1386 < 2777 < 2771 * 2
        {-1e5, 100, 50, 100, 100, 6},      // beside the raster, far off
    };
    for (const Case& c : cases) {
        const auto tiles = selectTiles(kSquare, viewFrom(c.eyeX, c.eyeY, c.eyeZ), evenRoughness);
        EXPECT_EQ(levelAt(tiles, c.x, c.y), c.level)
            << "eye " << c.eyeX << "," << c.eyeY << "," << c.eyeZ << " point " << c.x << "," << c.y;
        coveringLevels(kSquare, tiles);
    }
}

TEST(LodTileTree, RefinementIsMonotoneInDistanceAndError) {
    // Rising eye: no place gets finer. Looser error: no place gets finer.
    std::map<std::pair<int32_t, int32_t>, int32_t> before;
    for (double z : {10.0, 200.0, 800.0, 3200.0}) {
        const auto levels = coveringLevels(kSquare, selectTiles(kSquare, viewFrom(900, 1700, z), evenRoughness));
        for (const auto& [tile, level] : before) EXPECT_LE(level, levels.at(tile)) << "z " << z;
        before = levels;
    }
    before.clear();
    for (double pixels : {0.5, 1.0, 4.0, 64.0}) {
        const auto levels =
            coveringLevels(kSquare, selectTiles(kSquare, viewFrom(900, 1700, 30, pixels), evenRoughness));
        for (const auto& [tile, level] : before) EXPECT_LE(level, levels.at(tile)) << "error " << pixels;
        before = levels;
    }
}

TEST(LodTileTree, ScreenErrorGrowsWithTheViewportHeight) {
    // A screenshot with a factor of 2 sees every error twice as large.
    LodView view = viewFrom(0, 0, 0);
    const double once = screenError(1.0, 100, view);
    view.viewportHeight *= 2;
    EXPECT_DOUBLE_EQ(screenError(1.0, 100, view), 2 * once);
    EXPECT_NEAR(once, 1000 / (200 * std::tan(M_PI / 6)), 1e-9);
    EXPECT_TRUE(std::isinf(screenError(1.0, 0, view)));
    EXPECT_EQ(screenError(0.0, 0, view), 0);
}

TEST(LodTileTree, ChildrenStayInsideANarrowRaster) {
    const LodRaster raster{1000, 70, 0, 0, 1};
    const auto tiles = selectTiles(raster, viewFrom(500, 30, 1), evenRoughness);
    coveringLevels(raster, tiles);
    for (const TileKey& t : tiles) {
        EXPECT_LT(t.tx, levelTiles(raster.width, t.level));
        EXPECT_LT(t.ty, levelTiles(raster.height, t.level));
    }
}

TEST(LodTileTree, TilesOutsideTheFrustumAreNotSplit) {
    struct Case {
        const char* what;
        double lookX, lookY, lookZ, farDistance;
        double x, y;    // a point of the raster
        int32_t level;  // of the drawn tile over it
    };
    // Terrain ten times rougher: without culling, everything within 433 of
    // the eye at (2048, 2048, 50) is drawn at level 0. Level-5 tiles meet under the eye.
    auto rough = [](TileKey key) {
        TileInfo info;
        info.geometricError = key.level == 0 ? 0 : 0.5 * std::ldexp(1.0, key.level);
        return info;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"ahead", 1, 0, 0, inf, 2200, 2040, 0},
        {"behind and below: its level-5 tile is out", 1, 0, 0, inf, 1900, 2040, 5},
        {"beside, beyond the 30 degrees of half the view", 1, 0, 0, inf, 2100, 2700, 3},
        {"ahead, beyond the far plane", 1, 0, 0, 1000, 3900, 2040, 4},
        {"ahead, before the far plane", 1, 0, 0, 4000, 3900, 2040, 2},
        {"straight down: nothing culled", 0, 0, -1, inf, 1900, 2040, 0},
        {"no direction: nothing culled", 0, 0, 0, inf, 1900, 2040, 0},
    };
    for (const Case& c : cases) {
        LodView view = viewFrom(2048, 2048, 50);
        view.lookX = c.lookX, view.lookY = c.lookY, view.lookZ = c.lookZ, view.farDistance = c.farDistance;
        const auto tiles = selectTiles(kSquare, view, rough);
        EXPECT_EQ(levelAt(tiles, c.x, c.y), c.level) << c.what;
        coveringLevels(kSquare, tiles);
        // Culling only ever keeps tiles coarser.
        LodView open = view;
        open.lookX = open.lookY = open.lookZ = 0;
        open.farDistance = inf;
        EXPECT_LE(levelAt(selectTiles(kSquare, open, rough), c.x, c.y), c.level) << c.what;
    }
}

TEST(LodTileTree, ATileOfUnknownErrorIsDrawnWhole) {
    // The eye right above the raster's corner; only the root and one level-5 tile are known.
    auto partlyKnown = [](TileKey key) {
        TileInfo info = evenRoughness(key);
        info.known = key.level == 6 || (key.level == 5 && key.tx == 0 && key.ty == 1);
        return info;
    };
    const auto tiles = selectTiles(kSquare, viewFrom(100, 100, 50), partlyKnown);
    coveringLevels(kSquare, tiles);
    EXPECT_EQ(tiles.size(), 7u);  // three level-5 tiles and the four level-4 tiles of the known one
    EXPECT_EQ(levelAt(tiles, 100, 100), 4);
    EXPECT_EQ(levelAt(tiles, 4000, 4000), 5);
}

TEST(LodTileTree, ATriangleBudgetSplitsTheLargestErrorsFirst) {
    const LodView free = viewFrom(100, 100, 50);
    TileBudgetUse unbounded;
    const auto all = selectTiles(kSquare, free, evenRoughness, &unbounded);
    EXPECT_FALSE(unbounded.overBudget);
    int64_t counted = 0;
    for (const TileKey& t : all) counted += tileTriangles(kSquare, t);
    EXPECT_EQ(unbounded.triangles, counted);

    for (int64_t budget : {unbounded.triangles, unbounded.triangles / 2, unbounded.triangles / 8, int64_t{1}}) {
        LodView view = free;
        view.triangleBudget = budget;
        TileBudgetUse use;
        const auto tiles = selectTiles(kSquare, view, evenRoughness, &use);
        coveringLevels(kSquare, tiles);
        int64_t triangles = 0;
        for (const TileKey& t : tiles) triangles += tileTriangles(kSquare, t);
        EXPECT_EQ(use.triangles, triangles);
        EXPECT_LE(triangles, std::max(budget, tileTriangles(kSquare, {6, 0, 0}))) << budget;
        EXPECT_EQ(use.overBudget, budget < unbounded.triangles) << budget;
        if (use.overBudget) {
            EXPECT_GT(use.pixelErrorLeft, 1) << budget;
        }
        // Nearest the eye is never coarser than far off.
        EXPECT_LE(levelAt(tiles, 100, 100), levelAt(tiles, 4000, 4000)) << budget;
    }
}

TEST(LodTileTree, AMissingTileIsDrawnByItsFinestLoadedAncestor) {
    const LodRaster raster{257, 257, 0, 0, 1};  // root level 2
    const std::vector<TileKey> chosen{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
    struct Case {
        const char* what;
        std::vector<TileKey> missing;
        std::vector<TileKey> drawn;
    };
    const Case cases[] = {
        {"all loaded", {}, chosen},
        {"one level-0 tile missing: its parent draws its three siblings' place too",
         {{0, 1, 0}},
         {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}},
        {"the parent missing too: the root draws everything", {{0, 1, 0}, {1, 0, 0}}, {{2, 0, 0}}},
        {"a level-1 tile missing", {{1, 1, 1}}, {{2, 0, 0}}},
        {"the root missing, nothing else", {{2, 0, 0}}, chosen},
    };
    for (const Case& c : cases) {
        auto loaded = [&](TileKey key) {
            for (const TileKey& m : c.missing)
                if (m == key) return false;
            return true;
        };
        EXPECT_EQ(standInTiles(raster, chosen, loaded), c.drawn) << c.what;
    }
}
