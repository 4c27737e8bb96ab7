// Stepping through a series in a headless GL context: the frame at step k is
// the frame the batch key draws for file k, and a terrain-only scene keeps
// its terrain under the series.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/batch_shots.h"
#include "app/series_grid.h"
#include "app/series_stepping.h"
#include "model/scene_setup.h"
#include "output/image_capture.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/test_support.h"

namespace {

class SeriesStepping : public testing::Test {
protected:
    void SetUp() override {
        folder = dir.file("series");
        mkdir(folder.c_str(), 0777);
        // Four files whose water grows from the west; natural order puts
        // w_2 before w_10.
        for (int k : {1, 2, 3, 10}) {
            RasterSpec spec;
            spec.width = 60;
            spec.height = 40;
            spec.geoTransform = {-2.5, 5, 0, 197.5, 0, -5};  // the terrain's cells
            spec.hasNoData = true;
            spec.rowsTopDown.resize(60 * 40);
            for (int c = 0; c < 60 * 40; ++c) spec.rowsTopDown[c] = (c % 60) < 12 * k ? 0.5 + 0.1 * k : 0.0;
            writeRaster(folder + "/w_" + std::to_string(k) + ".tif", spec);
        }
    }

    // Terrain (lit triangles) and, when asked, a depth grid in lit quads.
    void buildScene(ViewerContext& ctx, bool withDepthGrid) {
        std::vector<float> heights(60 * 40);
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 60; ++i) heights[j * 60 + i] = static_cast<float>(5 * std::sin(i * 0.2) * std::cos(j * 0.15));
        GridLayer terrain = makeGrid(60, 40, 0, 0, 5, -9999, heights);
        terrain.color = {0.8f, 0.6f, 0.3f};
        terrain.showPoints = false;
        terrain.showTriangles = true;
        ctx.layers.grids.push_back(std::move(terrain));
        if (withDepthGrid) {
            GridLayer depth = makeGrid(60, 40, 0, 0, 5, -9999, std::vector<float>(60 * 40, 7.0f));
            depth.showPoints = false;
            depth.showQuads = true;
            ctx.layers.grids.push_back(std::move(depth));
        }
        TifDirSource source;
        source.folder = folder;
        source.add = true;
        source.threshold = 0.01;
        source.color = {0, 0.3f, 1};
        ctx.layers.tifDirs.push_back(source);
        ctx.window.tileSize = 100;
        const WindowSquare square = placeGLView(ctx, 160, 120, 150, -60, 120, 0, -40);
        ctx.view.lightingProgram = linkLightingProgramQuietly();
        for (GridLayer& grid : ctx.layers.grids)
            buildGridGeometry(ctx, grid, square, false, grid.showTriangles, grid.showQuads);
        recordWindowBuild(ctx.window, square, std::nullopt);
    }

    std::vector<uint8_t> frame(ViewerContext& ctx) {
        CapturedImage image;
        std::string error;
        EXPECT_TRUE(captureImage(ctx, 1, CaptureMethod::onePass, image, error)) << error;
        return image.rgb;
    }

    static void release(ViewerContext& ctx, ViewerSession& session) {
        session = ViewerSession{};  // waits for a read ahead
        for (GridLayer& grid : ctx.layers.grids) releaseGrid(grid);
    }

    TempDir dir;
    std::string folder;
};

}  // namespace

TEST_F(SeriesStepping, TheFrameAtEachStepIsTheBatchKeysFrameOfThatFile) {
    const std::vector<std::string> natural = {"w_1.tif", "w_2.tif", "w_3.tif", "w_10.tif"};
    std::vector<std::vector<uint8_t>> batchFrames;
    for (const std::string& name : natural) {
        ViewerContext batch;
        buildScene(batch, true);
        loadBatchGrid(batch, batch.layers.tifDirs[0], name);
        batchFrames.push_back(frame(batch));
        ViewerSession none;
        release(batch, none);
    }
    for (size_t k = 1; k < batchFrames.size(); ++k) ASSERT_NE(batchFrames[k], batchFrames[k - 1]);

    ViewerContext stepped;
    ViewerSession session;
    buildScene(stepped, true);
    const std::vector<uint8_t> before = frame(stepped);
    // Forward through all, one more (stays at the end), back to the first.
    const int moves[] = {+1, +1, +1, +1, +1, -1, -1, -1, -1};
    const int expectedStep[] = {0, 1, 2, 3, 3, 2, 1, 0, 0};
    for (size_t m = 0; m < sizeof moves / sizeof moves[0]; ++m) {
        stepSeries(stepped, session, moves[m]);
        EXPECT_EQ(stepped.layers.grids.size(), 2u);
        EXPECT_EQ(frame(stepped), batchFrames[static_cast<size_t>(expectedStep[m])]) << "move " << m;
    }
    EXPECT_NE(before, batchFrames[0]);
    release(stepped, session);
}

TEST_F(SeriesStepping, WithTheTerrainAloneTheSeriesIsAddedOverIt) {
    ViewerContext ctx;
    ViewerSession session;
    buildScene(ctx, false);
    const FloatArray terrainValues = ctx.layers.grids[0].values;
    const std::vector<uint8_t> terrainOnly = frame(ctx);
    ASSERT_TRUE(stepSeries(ctx, session, +1));
    ASSERT_EQ(ctx.layers.grids.size(), 2u);
    EXPECT_EQ(ctx.layers.grids[0].values, terrainValues);  // the terrain record is untouched
    EXPECT_EQ(ctx.layers.grids[1].path, folder + "/w_1.tif");
    EXPECT_TRUE(ctx.layers.grids[1].showTriangles);  // the terrain's display mode
    const std::vector<uint8_t> first = frame(ctx);
    EXPECT_NE(first, terrainOnly);
    ASSERT_TRUE(stepSeries(ctx, session, +1));
    EXPECT_EQ(ctx.layers.grids.size(), 2u);  // the series grid is replaced from now on
    EXPECT_EQ(ctx.layers.grids[1].path, folder + "/w_2.tif");
    // Stacked on the terrain: west cells are the terrain height plus 0.7.
    EXPECT_FLOAT_EQ(ctx.layers.grids[1].values[0], ctx.layers.grids[0].values[0] + 0.7f);
    EXPECT_EQ(ctx.layers.grids[1].values[59], static_cast<float>(ctx.layers.grids[1].noData));  // dry east: not drawn

    // The rule itself: two grids or more, the last is replaced.
    PreparedSeries unreadable;
    GridLayer& again = installSeriesGrid(ctx, SeriesPlace::seriesLayer, ctx.layers.tifDirs[0], "x.tif", unreadable);
    EXPECT_EQ(ctx.layers.grids.size(), 2u);
    EXPECT_EQ(&again, &ctx.layers.grids[1]);
    EXPECT_FALSE(again.values);
    release(ctx, session);
}

TEST_F(SeriesStepping, NothingToStepThroughSaysSo) {
    ViewerContext ctx;
    ViewerSession session;
    buildScene(ctx, true);
    ctx.layers.tifDirs[0].folder = dir.file("missing");
    EXPECT_FALSE(stepSeries(ctx, session, +1));
    EXPECT_EQ(ctx.layers.grids[1].path, "");  // the scene is as it was
    release(ctx, session);
}
