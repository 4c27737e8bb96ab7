// Where level-of-detail tiles of different levels meet: nothing of the
// background shows through their seams, and their skirts are no curtain seen
// from under the ground.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scene_preparation.h"
#include "geometry/lod_terrain.h"
#include "render/gl_setup.h"
#include "scene/scene_parser.h"
#include "tests/support/headless_gl.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCells = 300;

// Rough hills: tiles of a coarse level differ from their fine neighbours by
// metres at every seam.
// With a depth raster placed alike: water over all of it, stacked on the
// same tiles.
void writeRoughHills(const std::string& path, const std::string& depthPath = "") {
    RasterSpec spec;
    spec.width = spec.height = kCells;
    spec.geoTransform = {0, 1, 0, kCells, 0, -1};
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            spec.rowsTopDown.push_back(40 + 20 * std::sin(c / 23.0) * std::cos(r / 31.0) + 0.1 * c +
                                       5 * std::sin(c / 5.0 + r / 7.0) +
                                       3 * std::sin(c * 1.7 + r * 2.3) * std::cos(c * 2.9 - r * 1.1));
    writeRaster(path, spec);
    if (depthPath.empty()) return;
    spec.rowsTopDown.assign(spec.rowsTopDown.size(), 1.5);
    writeRaster(depthPath, spec);
}

struct View {
    double x, y, z, heading, pitch;
};

struct Drawn {
    CapturedImage image;
    int levels = 0;  // distinct tile levels drawn
};

Drawn draw(const TempDir& dir, const std::string& extraLine, const View& v, int factor = 1) {
    Drawn drawn;
    ViewerContext ctx;
    const std::string scene = dir.file("scene.txt");
    writeTextFile(scene, "tilesize 4000\ngrid " + dir.file("dem.tif") + " 200 180 150\nmode 5\n" + extraLine);
    ctx.view.windowWidth = 400;
    ctx.view.windowHeight = 300;
    initGLState(400, 300);
    bool prepared = false;
    {
        MessageCapture quiet;
        prepared = prepareScene(ctx, parseSceneFile(scene));
    }
    EXPECT_TRUE(prepared);
    ctx.view.lightingProgram = linkLightingProgramQuietly();
    ctx.camera = {v.x - ctx.sceneOriginX, v.y - ctx.sceneOriginY, v.z, v.heading, v.pitch, 5};
    {
        MessageCapture quiet;
        drawn.image = captureOrFail(ctx, factor, CaptureMethod::onePass);
    }
    const GridLayer& grid = ctx.layers.grids.at(0);
    if (grid.lodTerrain) {
        uint64_t seen = 0;
        for (const TileKey& key : grid.lodTerrain->drawn) seen |= uint64_t{1} << key.level;
        drawn.levels = __builtin_popcountll(seen);
    }
    return drawn;
}

size_t backgroundPixels(const CapturedImage& image) {
    size_t background = 0;
    for (size_t k = 0; k + 2 < image.rgb.size(); k += 3)
        background += image.rgb[k] + image.rgb[k + 1] + image.rgb[k + 2] == 0;
    return background;
}

}  // namespace

// Views whose whole frame lies on the terrain (the whole grid drawn at full
// resolution leaves no background pixel): drawn through tiles of several
// levels at every error and image size, none may show either.
TEST(LodSeamRender, NoBackgroundThroughTheSeamsAtAnyErrorOrSize) {
    TempDir dir;
    writeRoughHills(dir.file("dem.tif"));
    const View views[] = {
        {150, 60, 70, 0, -40},    // north over the middle, the far tiles coarse
        {240, 150, 80, 270, -45}, // west from the east side
        {150, 150, 140, 30, -80}, // nearly straight down
    };
    for (const View& v : views) {
        const std::string where = "view from " + std::to_string(v.x) + "," + std::to_string(v.y);
        ASSERT_EQ(backgroundPixels(draw(dir, "", v).image), 0u) << where << ": the frame must lie on the terrain";
        for (const char* error : {"1", "4", "16"})
            for (int factor : {1, 2}) {
                const Drawn lod = draw(dir, std::string("lod ") + error + "\n", v, factor);
                EXPECT_GT(lod.levels, 1) << where << " at lod " << error;
                EXPECT_EQ(backgroundPixels(lod.image), 0u) << where << " at lod " << error << ", factor " << factor;
            }
    }
}

size_t litPixels(const CapturedImage& image) { return image.rgb.size() / 3 - backgroundPixels(image); }

// Seen from under the ground, the whole grid shows nothing (its faces look
// up); the tiles must not show their skirts as a curtain there either, from
// under the terrain or beside it below its edge, nor those of water on them.
TEST(LodSeamRender, NoSkirtsSeenFromUnderTheGround) {
    TempDir dir;
    writeRoughHills(dir.file("dem.tif"), dir.file("depth.tif"));
    const std::string water = "grid " + dir.file("depth.tif") + " 0 0 255 add\nmode 5\n";
    const View views[] = {
        {150, 150, 5, 0, 0},      // under the middle, looking north
        {150, 150, 5, 200, 25},   // looking up to the south-west
        {150, -60, 0, 0, 10},     // south of the raster, below its edge
    };
    for (const View& v : views) {
        const std::string where = "view from " + std::to_string(v.x) + "," + std::to_string(v.y);
        for (const std::string& layers : {std::string(), water}) {
            const size_t whole = litPixels(draw(dir, layers, v).image);
            for (const char* error : {"1", "8"}) {
                const Drawn lod = draw(dir, layers + "lod " + error + "\n", v);
                EXPECT_GT(lod.levels, 1) << where;
                EXPECT_LE(litPixels(lod.image), whole + 100)
                    << where << " at lod " << error << (layers.empty() ? "" : " with water");
            }
        }
    }
}
