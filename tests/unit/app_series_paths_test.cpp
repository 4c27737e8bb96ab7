// Every path that shows a series file draws the same picture of it: stepping
// (keys . and ,), the batch key n, vemo-render, and the envelope of key x
// where it equals a file. The series is a ramp-coloured "add" series over a
// sloped terrain, so a path that colours by stacked height, forgets a start
// mode or stacks on the wrong grid shows in the pixels.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/batch_shots.h"
#include "app/scene_preparation.h"
#include "app/series_render.h"
#include "app/series_product_keys.h"
#include "app/series_stepping.h"
#include "geometry/colour_ramp.h"
#include "output/image_capture.h"
#include "render/egl_context.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "scene/scene_parser.h"
#include "tests/support/gl_scene.h"
#include "tests/support/headless_gl.h"
#include "tests/support/test_support.h"

namespace {

constexpr int cells = 24, viewSize = 160;

// Pixels that differ between two frames of the same size (all when the sizes differ).
size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size()) / 3;
    size_t count = 0;
    for (size_t k = 0; k + 2 < a.size(); k += 3) count += a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2];
    return count;
}

class SeriesPaths : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        series = dir.file("series");
        mkdir(series.c_str(), 0777);
        // The terrain rises to the east and to the north, 2 to 9.
        std::vector<double> terrain(cells * cells), first(cells * cells, 0.0), second(cells * cells, 0.0);
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                terrain[j * cells + i] = 2 + 0.2 * i + 0.1 * j;
                // Water spreads east and deepens: the second file is at
                // least the first wherever the first is wet, so its frame
                // is also the envelope's.
                if (i < 10) first[j * cells + i] = 0.3;
                if (i < 17) second[j * cells + i] = 0.5 + 0.04 * j;
            }
        writeGrid(dir.file("base.tif"), cells, cells, terrain);
        writeGrid(series + "/depth_1.tif", cells, cells, first);
        writeGrid(series + "/depth_2.tif", cells, cells, second);
        mkdir(dir.file("out").c_str(), 0777);
        scenePath = dir.file("scene.txt");
        writeTextFile(scenePath, "grid " + dir.file("base.tif") + " 120 120 120\nmode 5\n"
                                 "grid " + series + "/depth_1.tif 0 0 255 add\nmode 6\n"
                                 "tif_dir " + series + " 0 0 255 add\nramp depth 0 1.5\nmode 5\n"
                                 "pos 11.5 -14 22\nangles 0 -50\nout_dir " + dir.file("out") + "\n");
    }
    void TearDown() override { gl = HeadlessGLContext{}; }

    // The viewer's start-up in a headless context of the view's size.
    void startViewer(ViewerContext& ctx) {
        if (!gl) {
            std::string error;
            gl = createHeadlessGLContext(error);
            ASSERT_TRUE(gl) << error;
        }
        const PreparedGLScene scene = prepareGLScene(ctx, scenePath, viewSize, viewSize);
        ASSERT_TRUE(scene.prepared) << scene.console;
    }

    static std::vector<uint8_t> frame(ViewerContext& ctx) {
        return captureOrFail(ctx, 1, CaptureMethod::automatic).rgb;
    }

    static void release(ViewerContext& ctx) {
        for (GridLayer& grid : ctx.layers.grids) releaseGrid(grid);
    }

    void expectPathsAgree(const std::string& extra);

    HeadlessGLContext gl;
    TempDir dir;
    std::string series, scenePath;
};

}  // namespace

// Every path over the scene of SetUp, with `extra` lines added to it.
void SeriesPaths::expectPathsAgree(const std::string& extra) {
    std::string scene;
    {
        std::ifstream in(scenePath);
        scene.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    writeTextFile(scenePath, scene + extra);
    // vemo-render first: it makes and ends a GL context of its own.
    RenderOptions options;
    options.scene = scenePath;
    options.outDir = dir.file("render");
    options.width = options.height = viewSize;
    options.quiet = true;
    mkdir(options.outDir.c_str(), 0777);
    MessageCapture capture;
    const int status = renderWithOptions(options);
    capture.take();
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> rendered[] = {readPngRgb(options.outDir + "/shot_depth_1.tif.png"),
                                             readPngRgb(options.outDir + "/shot_depth_2.tif.png")};
    ASSERT_EQ(rendered[0].size(), size_t(viewSize) * viewSize * 3);
    ASSERT_GT(differingPixels(rendered[0], rendered[1]), 500u);

    ViewerContext batch;
    startViewer(batch);
    capture.take();
    renderTifDir(batch, batch.layers.tifDirs[0], dir.file("out"), nullptr);
    capture.take();
    for (int k = 0; k < 2; ++k) {
        const std::string name = "shot_depth_" + std::to_string(k + 1) + ".tif.png";
        EXPECT_EQ(differingPixels(readPngRgb(dir.file("out/" + name)), rendered[k]), 0u) << "key n, " << name;
    }
    release(batch);

    ViewerContext stepped;
    ViewerSession session;
    startViewer(stepped);
    for (int k : {0, 1, 0, 1}) {
        capture.take();
        const bool stepDone = stepSeries(stepped, session, k == 0 ? -1 : +1);
        capture.take();
        ASSERT_TRUE(stepDone);
        // With lod the series stands on the terrain's tiles, not in the window.
        EXPECT_EQ(stepped.layers.grids.back().stackedOnLod, !extra.empty());
        EXPECT_EQ(differingPixels(frame(stepped), rendered[k]), 0u) << "stepped to file " << k + 1;
    }
    // The envelope of a series that only grows is its last file.
    capture.take();
    showEnvelope(stepped, session);
    capture.take();
    const std::vector<uint8_t> envelope = frame(stepped);
    EXPECT_EQ(differingPixels(envelope, rendered[1]), 0u) << "key x";

    // Right, not merely alike: a wet cell near the view's centre has its
    // depth's colour, not the colour of its stacked height (the ramp's top).
    const ColourRamp depth = *findBuiltInRamp("depth");
    const size_t centre = (static_cast<size_t>(viewSize / 2) * viewSize + viewSize / 2 - 20) * 3;
    const Rgb top = rampColour(depth, 1.5f, 0, 1.5);
    const int distance = std::abs(envelope[centre] - top.r) + std::abs(envelope[centre + 1] - top.g) +
                         std::abs(envelope[centre + 2] - top.b);
    EXPECT_GT(distance, 40);
    session = ViewerSession{};  // waits for a read ahead
    release(stepped);
}

TEST_F(SeriesPaths, SteppingKeyNVemoRenderAndTheEnvelopeDrawARampAddSeriesAlike) { expectPathsAgree(""); }

// Over terrain drawn through the tile tree the water stands on its tiles, on
// every path alike.
TEST_F(SeriesPaths, AlikeOverLodTerrain) { expectPathsAgree("lod 1\n"); }
