// Terrain with no-data areas drawn through the level-of-detail tiles against
// the same terrain drawn whole: where the whole drawing shows ground, so do
// the tiles, also where tiles of different levels meet at a no-data border.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/scene_preparation.h"
#include "geometry/lod_terrain.h"
#include "render/gl_setup.h"
#include "scene/scene_parser.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCells = 300;

// Hills with a round hole, a ragged east edge and a notched south edge.
void writeHolesAndEdges(const std::string& path) {
    RasterSpec spec;
    spec.width = spec.height = kCells;
    spec.geoTransform = {0, 1, 0, kCells, 0, -1};
    spec.hasNoData = true;
    spec.noData = -9999;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const bool hole = std::hypot(c - 110.0, r - 150.0) < 37;
            const bool ragged = c > 230 + 18 * std::sin(r / 7.0) + 9 * std::cos(r / 3.1);
            const bool notched = r > 262 && (c / 11) % 3 == 1;
            spec.rowsTopDown.push_back(hole || ragged || notched
                                           ? spec.noData
                                           : 40 + 15 * std::sin(c / 23.0) * std::cos(r / 31.0) + 0.1 * c);
        }
    writeRaster(path, spec);
}

struct View {
    double x, y, z, heading, pitch;
};

struct Drawn {
    CapturedImage image;
    int levels = 0;  // distinct tile levels drawn
};

Drawn draw(const TempDir& dir, const std::string& extraLine, const View& v) {
    Drawn drawn;
    ViewerContext ctx;
    const std::string scene = dir.file("scene.txt");
    writeTextFile(scene, "tilesize 4000\ngrid " + dir.file("dem.tif") + " 200 180 150\nmode 5\n" + extraLine);
    EXPECT_TRUE(prepareGLScene(ctx, scene, 400, 300).prepared);
    ctx.camera = {v.x - ctx.sceneOriginX, v.y - ctx.sceneOriginY, v.z, v.heading, v.pitch, 5};
    drawn.image = captureOrFail(ctx, 1, CaptureMethod::onePass);
    const GridLayer& grid = ctx.layers.grids.at(0);
    if (grid.lodTerrain) {
        uint64_t seen = 0;
        for (const TileKey& key : grid.lodTerrain->drawn) seen |= uint64_t{1} << key.level;
        drawn.levels = __builtin_popcountll(seen);
    }
    return drawn;
}

bool lit(const CapturedImage& image, size_t k) { return image.rgb[k] + image.rgb[k + 1] + image.rgb[k + 2] > 0; }

}  // namespace

TEST(LodNoDataRender, NoBackgroundWhereTheWholeDrawingShowsGround) {
    TempDir dir;
    writeHolesAndEdges(dir.file("dem.tif"));
    const View views[] = {
        {110, 20, 90, 0, -35},      // along the hole from the south, coarse beyond it
        {330, 40, 120, 315, -35},   // over the ragged east edge
        {150, -120, 260, 0, -50},   // the notched south edge, near, and the rest far
        {-80, 150, 140, 90, -30},   // from the west across the hole to the east edge
    };
    for (const View& v : views) {
        const Drawn full = draw(dir, "", v);
        const Drawn lod = draw(dir, "lod 1\n", v);
        ASSERT_EQ(full.image.rgb.size(), lod.image.rgb.size());
        EXPECT_GT(lod.levels, 1) << "view from " << v.x << "," << v.y;
        const size_t pixels = full.image.rgb.size() / 3;
        size_t ground = 0, gaps = 0, overhang = 0;
        for (size_t k = 0; k + 2 < full.image.rgb.size(); k += 3) {
            ground += lit(full.image, k);
            gaps += lit(full.image, k) && !lit(lod.image, k);
            overhang += !lit(full.image, k) && lit(lod.image, k);
        }
        EXPECT_GT(ground, pixels / 10) << "view from " << v.x << "," << v.y;
        EXPECT_LE(gaps, ground / 1000) << "view from " << v.x << "," << v.y << ": " << gaps << " of " << ground;
        // Covering the gaps must not spread ground over the no-data areas.
        EXPECT_LE(overhang, pixels / 100) << "view from " << v.x << "," << v.y << ": " << overhang;
    }
}
