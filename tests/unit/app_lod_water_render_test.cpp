// A depth series stacked on terrain drawn through the tile tree against the
// same scene drawn whole in the window, rendered by vemo-render from the same
// views: the water stands on the tiles' ground and keeps its colours.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/probe.h"
#include "app/scene_preparation.h"
#include "app/series_render.h"
#include "render/egl_context.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "scene/scene_parser.h"
#include "tests/support/gl_scene.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCells = 160, kWidth = 300, kHeight = 200;

void writeCells(const std::string& path, const std::vector<double>& topDown, double west = 5000) {
    RasterSpec spec;
    spec.width = spec.height = kCells;
    spec.geoTransform = {west, 2, 0, 8000, 0, -2};
    spec.hasNoData = true;
    spec.rowsTopDown = topDown;
    writeRaster(path, spec);
}

int worstChannel(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t pixel) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[3 * pixel + c] - b[3 * pixel + c]));
    return worst;
}

bool lit(const std::vector<uint8_t>& rgb, size_t pixel) {
    return rgb[3 * pixel] + rgb[3 * pixel + 1] + rgb[3 * pixel + 2] > 0;
}

// Inside the water of both masks: the pixel and its four neighbours show
// water in both. An error of a pixel may move an outline by one, so the
// outline itself is left to the share of all pixels.
bool waterInBoth(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
    if (x < 1 || y < 1 || x + 1 >= kWidth || y + 1 >= kHeight) return false;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const size_t p = static_cast<size_t>(y + dy) * kWidth + static_cast<size_t>(x + dx);
        if (!lit(a, p) || !lit(b, p)) return false;
    }
    return true;
}

class LodWaterRender : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        // A valley running north, its floor rising northwards, with ripples
        // the coarse tiles must smooth; water fills the floor and spreads in
        // the second file.
        std::vector<double> ground, first, second;
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c) {
                const double across = std::fabs(c - 80.0);
                ground.push_back(20 + 0.004 * across * across + 0.03 * (kCells - r) + 1.5 * std::sin(c / 7.0) *
                                 std::cos(r / 11.0));
                first.push_back(std::max(0.0, 1.2 - 0.03 * across));
                second.push_back(std::max(0.0, 2.0 - 0.025 * across));
            }
        writeCells(dir.file("dem.tif"), ground);
        mkdir(dir.file("series").c_str(), 0777);
        writeCells(dir.file("series/depth_1.tif"), first);
        writeCells(dir.file("series/depth_2.tif"), second);
        // The same water on rasters whose corner lies a cell further east.
        mkdir(dir.file("shifted").c_str(), 0777);
        auto shifted = [](const std::vector<double>& depth) {
            std::vector<double> east(depth.size(), 0.0);
            for (int r = 0; r < kCells; ++r)
                for (int c = 0; c + 1 < kCells; ++c) east[r * kCells + c] = depth[r * kCells + c + 1];
            return east;
        };
        writeCells(dir.file("shifted/depth_1.tif"), shifted(first), 5002);
        writeCells(dir.file("shifted/depth_2.tif"), shifted(second), 5002);
    }

    // The frames of the series from a view: terrain in its colour, or black
    // (which lighting keeps black) so that only the water shows.
    std::vector<std::vector<uint8_t>> frames(const std::string& view, bool lod, bool blackTerrain,
                                             const std::string& folder = "series") {
        const std::string name = folder + (lod ? "_lod" : "_whole") + (blackTerrain ? "_mask" : "");
        const std::string scene = dir.file(name + ".txt"), out = dir.file(name);
        mkdir(out.c_str(), 0777);
        writeTextFile(scene, "grid " + dir.file("dem.tif") + (blackTerrain ? " 0 0 0" : " 200 180 150") +
                                 "\nmode 5\ntif_dir " + dir.file(folder) + " 0 0 255 add\nramp depth 0 2\nmode 5\n" +
                                 view + (lod ? "lod 1\n" : ""));
        RenderOptions options;
        options.scene = scene;
        options.outDir = out;
        options.width = kWidth;
        options.height = kHeight;
        options.quiet = true;
        MessageCapture capture;
        const int status = renderWithOptions(options);
        printed = capture.take();
        EXPECT_EQ(status, 0) << printed;
        return {readPngRgb(out + "/shot_depth_1.tif.png"), readPngRgb(out + "/shot_depth_2.tif.png")};
    }

    TempDir dir;
    std::string printed;  // by the last run
};

}  // namespace

TEST_F(LodWaterRender, WaterOnTilesLooksAsInTheWindow) {
    // Every view draws coarse tiles in the water. (Flatter views across the
    // valley also move the far shore, where water meets ground at a grazing
    // angle, by a few pixels: open in issue 21.)
    const char* const views[] = {
        "pos 5160 7400 120\nangles 0 -35\n",    // up the valley from its south end
        "pos 4950 7350 140\nangles 45 -40\n",   // across it from the west bank
        "pos 5400 7300 150\nangles -45 -35\n",  // across it from the east bank
    };
    const size_t pixels = size_t{kWidth} * kHeight;
    for (const char* view : views) {
        const auto whole = frames(view, false, false), lod = frames(view, true, false);
        const auto wholeMask = frames(view, false, true), lodMask = frames(view, true, true);
        for (size_t f = 0; f < 2; ++f) {
            ASSERT_EQ(whole[f].size(), pixels * 3);
            ASSERT_EQ(lod[f].size(), pixels * 3);
            size_t differing = 0, water = 0, waterDiffering = 0;
            for (size_t p = 0; p < pixels; ++p) {
                const int worst = worstChannel(whole[f], lod[f], p);
                differing += worst > 8;
                // The legend counts too: it is the same in both.
                if (!waterInBoth(wholeMask[f], lodMask[f], static_cast<int>(p % kWidth), static_cast<int>(p / kWidth)))
                    continue;
                ++water;
                waterDiffering += worst > 8;
            }
            EXPECT_GT(water, pixels / 10) << view << " file " << f + 1;
            EXPECT_EQ(waterDiffering, 0u) << view << " file " << f + 1;
            EXPECT_LE(differing, pixels / 100) << view << " file " << f + 1;
        }
    }
}

TEST_F(LodWaterRender, ASeriesPlacedOtherwiseIsStackedInTheWindow) {
    const std::string view = "pos 5160 7400 120\nangles 0 -35\n";
    const size_t pixels = size_t{kWidth} * kHeight;
    const auto whole = frames(view, false, false, "shifted");
    const auto lod = frames(view, true, false, "shifted");
    // Stacked on cells read from the terrain's file: the window's picture, but for the terrain's tiles.
    for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(lod[f].size(), pixels * 3);
        size_t differing = 0;
        for (size_t p = 0; p < pixels; ++p) differing += worstChannel(whole[f], lod[f], p) > 8;
        EXPECT_LE(differing, pixels / 100) << "file " << f + 1;
    }
}

TEST_F(LodWaterRender, AStackedGridLineProbesAsInTheWindow) {
    // The stacked grid of the same placement stays in its file under lod; its
    // probe gives its own value and the height it is drawn at, as without
    // lod. One placed otherwise is read whole and says so.
    for (const char* folder : {"series", "shifted"}) {
        const bool placed = std::string(folder) == "series";
        std::vector<std::string> lines[2];
        for (int lod = 0; lod < 2; ++lod) {
            std::string error;
            HeadlessGLContext gl = createHeadlessGLContext(error);
            ASSERT_TRUE(gl) << error;
            {
                ViewerContext ctx;
                const std::string scene = dir.file("probe.txt");
                const std::string depth = dir.file(std::string(folder) + "/depth_1.tif");
                writeTextFile(scene, "grid " + dir.file("dem.tif") + " 200 180 150\ngrid " + depth +
                                         " 0 0 255 add 0.5\npos 5160 7400 120\n" + (lod ? "lod 1\n" : ""));
                const PreparedGLScene prepared = prepareGLScene(ctx, scene, kWidth, kHeight);
                ASSERT_TRUE(prepared.prepared) << prepared.console;
                const std::string& said = prepared.console;
                ASSERT_EQ(ctx.layers.grids.size(), 2u);
                EXPECT_EQ(ctx.layers.grids[1].stackedOnLod, lod == 1 && placed) << folder;
                EXPECT_EQ(static_cast<bool>(ctx.layers.grids[1].values), lod == 0 || !placed) << folder;
                const std::string line = "grid " + depth + " is not placed as the lod grid " + dir.file("dem.tif") +
                                         ": drawn in the window";
                EXPECT_EQ(said.find(line) != std::string::npos, lod == 1 && !placed) << said;
                // Deep water, water below the threshold, dry ground, off the grids.
                for (const auto& [x, y] : {std::pair{5161.3, 7700.2}, {5221.0, 7800.0}, {5261.0, 7900.0}, {4000.0, 7700.0}})
                    lines[lod].push_back(probeLine(ctx, x, y));
                for (GridLayer& grid : ctx.layers.grids) releaseGrid(grid);
            }
        }
        EXPECT_EQ(lines[1], lines[0]) << folder;
        EXPECT_NE(lines[0][0].find(" stacked "), std::string::npos) << lines[0][0];
    }
}
