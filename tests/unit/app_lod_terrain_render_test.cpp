// Terrain drawn through the level-of-detail tile tree against the same
// terrain drawn whole at full resolution, in a headless GL context.
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/probe.h"
#include "app/scene_preparation.h"
#include "geometry/lod_geometry_budget.h"
#include "geometry/lod_terrain.h"
#include "model/lod_memory_shares.h"
#include "render/lod_terrain_draw.h"
#include "model/memory_limits.h"
#include "render/gl_setup.h"
#include "scene/scene_parser.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCells = 300;

// Rolling hills with a ripple finer than a few cells: coarse tiles must earn
// their place. `scale` stretches the landscape alike in all three directions;
// `roughness` adds bumps of about that height from cell to cell, as of
// metre-scale ground in a 1 m LiDAR DEM.
void writeHills(const std::string& path, double scale = 1, double roughness = 0) {
    RasterSpec spec;
    spec.width = spec.height = kCells;
    spec.geoTransform = {0, scale, 0, kCells * scale, 0, -scale};
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            spec.rowsTopDown.push_back(scale * (40 + 20 * std::sin(c / 23.0) * std::cos(r / 31.0) + 0.1 * c +
                                                5 * std::sin(c / 5.0 + r / 7.0) +
                                                roughness * std::sin(c * 1.7 + r * 2.3) * std::cos(c * 2.9 - r * 1.1)));
    writeRaster(path, spec);
}

struct View {
    double x, y, z, heading, pitch;
};

struct Drawn {
    CapturedImage image;
    int32_t vertices = 0;
    int coarseTiles = 0;  // drawn tiles above level 0
    size_t geometryBytes = 0;  // of the drawn tiles
    std::string console;       // what drawing the image printed
};

class LodTerrainRender : public testing::Test {
protected:
    void SetUp() override { writeHills(dir.file("hills.tif")); }

    // A fresh scene, GL state and programs per drawing, as a fresh run of
    // vemo-render has.
    Drawn draw(const std::string& extraLine, const View& v, int factor = 1, const std::string& raster = "hills.tif") {
        Drawn drawn;
        {
            ViewerContext ctx;
            const std::string scene = dir.file("scene.txt");
            writeTextFile(scene, "tilesize 4000\ngrid " + dir.file(raster) + " 200 180 150\nmode 5\n" + extraLine);
            ctx.lod.memoryBytes = lodBytes;
            EXPECT_TRUE(prepareGLScene(ctx, scene, 400, 300).prepared);
            ctx.camera = {v.x - ctx.sceneOriginX, v.y - ctx.sceneOriginY, v.z, v.heading, v.pitch, 5};
            {
                MessageCapture console;
                drawn.image = captureOrFail(ctx, factor, CaptureMethod::onePass);
                drawn.console = console.take();
            }
            const GridLayer& grid = ctx.layers.grids.at(0);
            drawn.vertices = grid.vertexCount;
            if (grid.lodTerrain)
                for (const TileKey& key : grid.lodTerrain->drawn) {
                    drawn.coarseTiles += key.level > 0;
                    drawn.geometryBytes += lodTileGeometryBytes(grid.lodTerrain->raster.layout, key);
                }
        }
        return drawn;
    }

    TempDir dir;
    size_t lodBytes = LodSettings{}.memoryBytes;
};

// Share of pixels whose largest channel difference exceeds 8 / 255.
double differingShare(const CapturedImage& a, const CapturedImage& b) {
    EXPECT_EQ(a.rgb.size(), b.rgb.size());
    size_t differing = 0;
    for (size_t k = 0; k + 2 < a.rgb.size() && k + 2 < b.rgb.size(); k += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.rgb[k + c] - b.rgb[k + c]));
        differing += worst > 8;
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgb.size() / 3);
}

size_t litPixels(const CapturedImage& image) {
    size_t lit = 0;
    for (size_t k = 0; k + 2 < image.rgb.size(); k += 3) lit += image.rgb[k] + image.rgb[k + 1] + image.rgb[k + 2] > 0;
    return lit;
}

}  // namespace

TEST_F(LodTerrainRender, CloseToFullResolutionWithFewerVertices) {
    writeHills(dir.file("rough.tif"), 1, 0.4);
    struct Case {
        const char* raster;
        View v;
        double share;  // of pixels differing by more than 8 / 255, at most
        bool coarse;   // cells far enough to be drawn coarser
    };
    // Where cells are a pixel or more on screen their facets' slopes show in
    // the shading, so lod draws them all; further off, coarser tiles. Where
    // facets are a pixel or less the full drawing aliases: against its own
    // 4 x 4 supersampled picture it differs in 0.7 % of pixels (hills, nearer
    // and flatter; lod 1.3 %) and 1.5 % (rough ground far off; lod 0.8 %).
    const Case cases[] = {
        {"hills.tif", {-60, -60, 160, 45, -35}, 0.01, false},   // oblique, from the south-west corner
        {"hills.tif", {150, -700, 700, 0, -40}, 0.01, true},    // far off to the south
        {"hills.tif", {150, -400, 450, 0, -40}, 0.015, true},   // nearer, flatter
        {"hills.tif", {-250, 150, 250, 90, -25}, 0.01, true},   // from the west, grazing
        {"rough.tif", {150, -700, 700, 0, -40}, 0.015, true},   // rough ground, far off
    };
    for (const Case& c : cases) {
        const View& v = c.v;
        SCOPED_TRACE(std::string(c.raster) + " from " + std::to_string(v.x) + "," + std::to_string(v.y));
        const Drawn full = draw("", v, 1, c.raster);
        const Drawn lod = draw("lod 1\n", v, 1, c.raster);
        EXPECT_GT(litPixels(full.image), full.image.rgb.size() / 3 / 50);
        EXPECT_LE(differingShare(full.image, lod.image), c.share);
        if (c.coarse) {
            EXPECT_GT(lod.coarseTiles, 0);
            EXPECT_LT(lod.vertices, full.vertices);
        }
        // The error allowed at full resolution: the same pixels.
        EXPECT_EQ(differingShare(full.image, draw("lod 0.001\n", v, 1, c.raster).image), 0);
    }
}

TEST_F(LodTerrainRender, TwoRunsGiveTheSamePixels) {
    const View v{-60, -60, 160, 45, -35};
    const Drawn first = draw("lod 2\n", v), second = draw("lod 2\n", v);
    ASSERT_EQ(first.image.rgb.size(), second.image.rgb.size());
    EXPECT_TRUE(first.image.rgb == second.image.rgb);
}

TEST_F(LodTerrainRender, AnEnlargedImageRefinesAsItsOwnPixelsAsk) {
    // Twice the pixels see every error twice as large: more tiles, finer.
    const View v{150, -900, 900, 0, -40};
    const Drawn once = draw("lod 1\n", v, 1), twice = draw("lod 1\n", v, 2);
    EXPECT_GT(twice.vertices, once.vertices);
}

TEST_F(LodTerrainRender, AnEnlargedImageKeepsItsGeometryWithinTheLodBound) {
    const View v{150, -900, 900, 0, -40};
    const Drawn free = draw("lod 1\n", v, 4);
    // A bound whose geometry share is half what the 4 x image asks for.
    lodBytes = free.geometryBytes;
    const Drawn bounded = draw("lod 1\n", v, 4);
    EXPECT_EQ(free.console, "");
    LodSettings bound;
    bound.memoryBytes = lodBytes;
    EXPECT_LE(bounded.geometryBytes, lodGeometryBytes(bound));
    EXPECT_NE(bounded.console.find("triangles: drawn coarser there"), std::string::npos)
        << bounded.console;
    // Coarser, not emptier: the terrain fills the picture as before.
    EXPECT_GT(litPixels(bounded.image), litPixels(free.image) * 99 / 100);
}

TEST_F(LodTerrainRender, AWideDomainIsSeenWholeAsItsSmallerCopy) {
    // The same hills 70 times larger (21 km across) seen from 70 times further
    // make the same picture: nothing of them lies beyond the far plane.
    constexpr double kScale = 70;
    writeHills(dir.file("wide.tif"), kScale);
    const View views[] = {
        {150, 150, 400, 0, -89},   // from high above
        {-60, -60, 160, 45, -35},  // oblique, across the whole domain
    };
    for (const View& v : views) {
        const View far{v.x * kScale, v.y * kScale, v.z * kScale, v.heading, v.pitch};
        const Drawn small = draw("lod 1\n", v), wide = draw("lod 1\n", far, 1, "wide.tif");
        EXPECT_GT(litPixels(small.image), small.image.rgb.size() / 3 / 5) << "view from " << v.z;
        EXPECT_LE(differingShare(small.image, wide.image), 0.002) << "view from " << v.z;
    }
}

namespace {

// What a prepared scene found of its first grid, with or without lod.
struct Prepared {
    double cameraZ = 0, originX = 0, originY = 0, lowestZ = 0, rampMin = 0, rampMax = 0;
    bool heldWhole = false;
    std::vector<std::string> probes;
    size_t lit = 0;
    std::string console;  // what preparing the scene printed
};

Prepared prepareAndDraw(const std::string& sceneText, const std::string& path) {
    Prepared found;
    {
        MessageCapture capture;
        ViewerContext ctx;
        writeTextFile(path, sceneText);
        const PreparedGLScene scene = prepareGLScene(ctx, path, 200, 150);
        EXPECT_TRUE(scene.prepared);
        found.console = scene.console;
        EXPECT_FALSE(ctx.layers.grids.empty());
        if (ctx.layers.grids.empty()) return found;
        found.cameraZ = ctx.camera.z;
        found.originX = ctx.sceneOriginX;
        found.originY = ctx.sceneOriginY;
        found.lowestZ = ctx.view.lowestZ;
        found.rampMin = ctx.layers.grids[0].style.min;
        found.rampMax = ctx.layers.grids[0].style.max;
        found.heldWhole = static_cast<bool>(ctx.layers.grids[0].values);
        for (const auto& [x, y] : {std::pair{10.5, 10.5}, {150.2, 77.7}, {299.5, 299.5}, {-5.0, 40.0}})
            found.probes.push_back(probeLine(ctx, x, y));
        ctx.camera = {150 - ctx.sceneOriginX, -400 - ctx.sceneOriginY, 450, 0, -40, 5};
        capture.take();
        found.lit = litPixels(captureOrFail(ctx, 1, CaptureMethod::onePass));
        capture.take();
    }
    return found;
}

}  // namespace

TEST_F(LodTerrainRender, ValuesComeFromTheFileAsTheWholeGridGivesThem) {
    const std::string scene = "grid " + dir.file("hills.tif") + " 200 180 150\nramp viridis auto\npos 150 150 0\n";
    const Prepared whole = prepareAndDraw(scene, dir.file("whole.txt"));
    const Prepared lod = prepareAndDraw(scene + "lod 1\n", dir.file("lod.txt"));
    EXPECT_TRUE(whole.heldWhole);
    EXPECT_FALSE(lod.heldWhole);
    // The start height rule, the origin and the probe: the file's own values.
    EXPECT_EQ(lod.cameraZ, whole.cameraZ);
    EXPECT_EQ(lod.originX, whole.originX);
    EXPECT_EQ(lod.originY, whole.originY);
    EXPECT_EQ(lod.probes, whole.probes);
    // Ranges come from an overview or a subsample: close, not exact.
    const double span = whole.rampMax - whole.rampMin;
    EXPECT_NEAR(lod.rampMin, whole.rampMin, 0.05 * span);
    EXPECT_NEAR(lod.rampMax, whole.rampMax, 0.05 * span);
    EXPECT_NEAR(lod.lowestZ, whole.lowestZ, 0.05 * span);
    EXPECT_GT(lod.lit, size_t{200 * 150 / 20});
}

TEST_F(LodTerrainRender, AGridOverTheMemoryAvailableOpensAndDrawsWithLod) {
    // Too little to read the raster whole (less than the reserve kept beside
    // it for the driver), enough for the tiles and geometry of the view.
    capAvailableMemory(int64_t{128} << 20);
    const std::string scene = "grid " + dir.file("hills.tif") + " 200 180 150\n";
    const Prepared whole = prepareAndDraw(scene, dir.file("whole.txt"));
    const Prepared lod = prepareAndDraw(scene + "lod 1\n", dir.file("lod.txt"));
    capAvailableMemory(-1);
    EXPECT_FALSE(whole.heldWhole);
    EXPECT_EQ(whole.lit, 0u);
    EXPECT_NE(whole.console.find("left empty"), std::string::npos) << whole.console;
    // Nothing asks for the whole raster: no refusal, the grid keeps its place in the scene.
    EXPECT_EQ(lod.console.find("left empty"), std::string::npos) << lod.console;
    EXPECT_EQ(lod.console.find("holds no cells"), std::string::npos) << lod.console;
    EXPECT_GT(lod.lit, size_t{200 * 150 / 20});
}

namespace {

// Each level-0 tile of the raster lies under exactly one drawn tile.
bool coversOnce(const LodTerrain& terrain) {
    const LodRaster& raster = terrain.raster.layout;
    for (int64_t ty = 0; ty < levelTiles(raster.height, 0); ++ty)
        for (int64_t tx = 0; tx < levelTiles(raster.width, 0); ++tx) {
            int covering = 0;
            for (const TileKey& t : terrain.drawn) covering += (tx >> t.level) == t.tx && (ty >> t.level) == t.ty;
            if (covering != 1) return false;
        }
    return true;
}

}  // namespace

TEST_F(LodTerrainRender, StreamedTilesStandInCoarseThenEndAsTheWaitedOnes) {
    const View v{-60, -60, 160, 45, -35};
    struct Run {
        std::vector<TileKey> first, last;
        int frames = 0;
        bool alwaysCovered = true;
        CapturedImage image;
    };
    auto run = [&](bool streaming) {
        Run r;
        ViewerContext ctx;
        const std::string scene = dir.file("scene.txt");
        writeTextFile(scene, "grid " + dir.file("hills.tif") + " 200 180 150\nmode 5\nlod 1\n");
        ctx.lod.streaming = streaming;
        EXPECT_TRUE(prepareGLScene(ctx, scene, 400, 300).prepared);
        ctx.camera = {v.x - ctx.sceneOriginX, v.y - ctx.sceneOriginY, v.z, v.heading, v.pitch, 5};
        const LodTerrain& terrain = *ctx.layers.grids.at(0).lodTerrain;
        EXPECT_EQ(static_cast<bool>(terrain.loader), streaming);
        for (;;) {
            refreshLodTerrain(ctx, 300, !streaming);
            if (r.frames++ == 0) r.first = terrain.drawn;
            r.alwaysCovered = r.alwaysCovered && coversOnce(terrain);
            if (!lodTilesPending(ctx)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        r.last = terrain.drawn;
        r.image = captureOrFail(ctx, 1, CaptureMethod::onePass);
        return r;
    };
    const Run waited = run(false), streamed = run(true);
    EXPECT_EQ(waited.frames, 1);
    EXPECT_GT(streamed.frames, 1);
    EXPECT_TRUE(streamed.alwaysCovered);
    // The first frame drew what the open had read: fewer, coarser tiles.
    EXPECT_LT(streamed.first.size(), waited.last.size());
    EXPECT_TRUE(streamed.last == waited.last);
    EXPECT_TRUE(streamed.image.rgb == waited.image.rgb);
}

TEST_F(LodTerrainRender, TilesKeptFromOtherViewsDrawAsTilesBuiltAfresh) {
    writeHills(dir.file("rough.tif"), 1, 0.4);
    const View target{150, -400, 450, 0, -40};
    // Views sharing some of the target's tiles beside other neighbours, and
    // other skirts; the target among them.
    const View flight[] = {{-60, -60, 160, 45, -35}, target, {150, -700, 700, 0, -40}, {-250, 150, 250, 90, -25},
                           {400, 100, 120, 250, -20}};
    struct Scene {
        ViewerContext ctx;
        explicit Scene(const std::string& sceneFile) {
            EXPECT_TRUE(prepareGLScene(ctx, sceneFile, 400, 300).prepared);
        }
        CapturedImage at(const View& v) {
            ctx.camera = {v.x - ctx.sceneOriginX, v.y - ctx.sceneOriginY, v.z, v.heading, v.pitch, 5};
            return captureOrFail(ctx, 1, CaptureMethod::onePass);
        }
    };
    auto sceneWith = [&](const std::string& name, const std::string& colour) {
        const std::string path = dir.file(name);
        writeTextFile(path, "grid " + dir.file("rough.tif") + " " + colour + "\nmode 5\nlod 1\n");
        return path;
    };
    // The look the flight ends in: exaggerated twice, in another colour.
    CapturedImage direct;
    Color ending;
    {
        Scene fresh(sceneWith("ending.txt", "120 200 150"));
        fresh.ctx.view.exaggeration = 2;
        direct = fresh.at(target);
        ending = fresh.ctx.layers.grids.at(0).color;
    }
    Scene flown(sceneWith("flown.txt", "200 180 150"));
    std::vector<const LodTileBuffers*> targetTiles;
    for (const View& v : flight) {
        flown.at(v);
        if (&v == &flight[1])
            for (const auto& tile : flown.ctx.layers.grids.at(0).lodTiles) targetTiles.push_back(tile.get());
    }
    // Flown back, the target draws the very tiles it built: none is built again.
    flown.at(target);
    std::vector<const LodTileBuffers*> again;
    for (const auto& tile : flown.ctx.layers.grids.at(0).lodTiles) again.push_back(tile.get());
    EXPECT_GT(targetTiles.size(), 4u);
    EXPECT_EQ(again, targetTiles);
    GridLayer& grid = flown.ctx.layers.grids.at(0);
    ASSERT_NE(grid.color, ending);
    grid.color = ending;
    flown.ctx.view.exaggeration = 2;
    const CapturedImage kept = flown.at(target);
    ASSERT_EQ(kept.rgb.size(), direct.rgb.size());
    EXPECT_GT(litPixels(direct), direct.rgb.size() / 3 / 20);
    EXPECT_EQ(differingShare(kept, direct), 0);
    EXPECT_TRUE(kept.rgb == direct.rgb);
}
