// Batch shots stage by stage: sets a scene up as the viewer does, then renders
// every GeoTIFF of the scene's first tif_dir in place of the last grid, timing
// read, stacking, geometry, draw, read-back and PNG per file; then the whole
// renderTifDir over the same folder, and a 4x screenshot beside the PNG
// encoding of the same image alone. Needs an X display (Xvfb).
//
//     batch_bench <scene-file> [points|triangles] [rounds through the folder] [stages]
//
// With "stages" only the stage loop runs.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gdal_priv.h>

#include "app/batch_shots.h"
#include "app/scene_preparation.h"
#include "bench/bench_support.h"
#include "model/context.h"
#include "output/screenshot.h"
#include "readers/series_listing.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "scene/scene_parser.h"

namespace {

// Key n's listing of the folder (empty when it cannot be listed).
std::vector<std::string> directoryListing(const std::string& folder) {
    std::vector<std::string> names;
    std::string error;
    (void)listSeriesFiles(folder, SeriesOrder::directory, names, error);
    return names;
}


// The enum order is both the print order and the index into t, total and stageNames, so a new
// stage needs a matching name at the same place; kStages is the count that sizes those arrays.
enum Stage { kRead, kStack, kGeometry, kDraw, kReadBack, kPng, kStages };
const char* const stageNames[kStages] = {"read", "stacking", "geometry", "draw", "read-back", "PNG"};

// The vector is taken by value, so sorting leaves the caller's order alone. An empty vector gives
// 0. With an even count the upper middle value is taken: four values give index 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The viewer's start-up once its window exists: GL state, scene file, origin,
// camera, stacking and geometry of every layer, lighting program; no main loop.
bool setUpScene(ViewerContext& ctx, const char* scenePath) {
    // GLEW needs a current GL context, so this runs only after main has created the window.
    glewInit();
    initGLState(ctx.view.windowWidth, ctx.view.windowHeight);
    if (!prepareScene(ctx, parseSceneFile(scenePath))) return false;
    ctx.view.lightingProgram = setupShaders();
    // All three lists must be non-empty, because the rest of the program reads grids.back(),
    // tifDirs[0] and outDirs[0] without checking.
    return !ctx.layers.grids.empty() && !ctx.layers.tifDirs.empty() && !ctx.layers.outDirs.empty();
}

// Display mode 5 of every grid, as keys o o o o would set it.
void showLitTriangles(ViewerContext& ctx) {
    for (GridLayer& grid : ctx.layers.grids) {
        // Setting the mode alone is not enough: the show flags below must match it, so that only
        // the triangles are drawn.
        grid.displayMode = 5;
        grid.showPoints = grid.showRowLines = grid.showColumnLines = grid.showQuads = false;
        grid.showTriangles = true;
    }
}

// The redraw that follows every image in the viewer, finished.
void redrawImageFrame(ViewerContext& ctx) {
    drawFrame(ctx, nullptr);
    // Without glFinish the timer would stop once the commands are queued, not once the GPU has
    // drawn them.
    glFinish();
}

// One frame as an image shows it (no axes, no layer name), finished.
void drawImageFrame(ViewerContext& ctx) {
    // The flag is raised only around this one draw, so later window frames show the axes and layer
    // name again.
    ctx.view.capturing = true;
    drawFrame(ctx, nullptr);
    glFinish();
    ctx.view.capturing = false;
}

void runStages(ViewerContext& ctx, const TifDirSource& source, const std::string& outDir, int rounds) {
    const std::vector<TifName> folder = keptTifNames(directoryListing(source.folder));
    std::vector<TifName> files;
    // Each round repeats the whole folder. For example, 12 kept files and 3 rounds give 36
    // entries, and every file is read again in each round.
    for (int r = 0; r < rounds; ++r) files.insert(files.end(), folder.begin(), folder.end());
    const int w = ctx.view.windowWidth, h = ctx.view.windowHeight;
    // The buffers are allocated once, outside the loop, so no file's timing includes allocation.
    // tile holds interleaved RGB at 3 bytes per pixel, and each plane holds 1 byte per pixel.
    std::vector<uint8_t> tile(size_t(w) * h * 3), red(size_t(w) * h), green(size_t(w) * h),
        blue(size_t(w) * h);
    double total[kStages] = {};
    struct Memory {
        size_t files;
        double peak, now;
    };
    std::vector<Memory> memory;
    for (size_t f = 0; f < files.size(); ++f) {
        double t[kStages];
        Clock::time_point start = Clock::now();
        // Each lap stores the time since the previous lap, then restarts the clock, so the stages
        // must run in this order.
        auto lap = [&](Stage s) {
            const Clock::time_point now = Clock::now();
            t[s] = std::chrono::duration<double>(now - start).count();
            start = now;
        };
        const int saved = muteStdout();
        BatchStepTimes step;
        // The load fills step.read and step.stack itself. The lap that follows covers the whole
        // call, so geometry is what remains: a 40 ms lap with 15 ms of read and 5 ms of stacking
        // leaves 20 ms.
        loadBatchGrid(ctx, source, files[f].listed, &step);
        // glFinish waits for the GPU to finish this work, so it is charged to geometry and not to
        // the draw.
        glFinish();
        lap(kGeometry);
        t[kRead] = step.read;
        t[kStack] = step.stack;
        t[kGeometry] -= step.read + step.stack;
        glViewport(0, 0, w, h);
        drawImageFrame(ctx);
        lap(kDraw);
        // An alignment of 1 packs rows as exactly w*3 bytes, matching tile's size. With the
        // default of 4, a width such as 1001 would pad every row and overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
        placeTile(tile.data(), w, h, 0, 0, 1, red.data(), green.data(), blue.data());
        lap(kReadBack);
        // Names come from the kept name, so in later rounds the same files are written over.
        writePngRgb(outDir + "/shot_" + files[f].kept + ".png", red.data(), green.data(),
                    blue.data(), w, h);
        lap(kPng);
        restoreStdout(saved);
        for (int s = 0; s < kStages; ++s) total[s] += t[s];
        const size_t done = f + 1;
        // Memory is sampled after files 1, 10 and 25, after every 50th file and after the last. A
        // file that meets several conditions is still recorded once.
        if (done == 1 || done == 10 || done == 25 || done % 50 == 0 || done == files.size())
            memory.push_back({done, peakMemoryMB(), currentMemoryMB()});
    }
    // An empty list stops here, before the averages divide by zero and before memory.front() and
    // back() are read from an empty vector.
    if (files.empty()) return;

    const double n = static_cast<double>(files.size());
    double perFile = 0;
    // perFile is the sum of the mean stage times, and each stage's percentage is its share of that
    // sum.
    for (double s : total) perFile += s / n;
    printf("batch stages, %zu files (%d x the folder) of %d x %d cells, window %d x %d pixels\n",
           files.size(), rounds, ctx.layers.grids.back().width, ctx.layers.grids.back().height, w, h);
    for (int s = 0; s < kStages; ++s)
        printf("  %-10s %8.1f ms  %5.1f %%\n", stageNames[s], total[s] / n * 1e3,
               100.0 * total[s] / n / perFile);
    const double notDraw = perFile - total[kDraw] / n;
    printf("  per file   %8.1f ms; all but the draw %.1f ms = %.1f %% (goal <= 25 %%)\n",
           perFile * 1e3, notDraw * 1e3, 100.0 * notDraw / perFile);
    for (const Memory& m : memory)
        printf("  after %2zu files: peak memory %.1f MB, resident now %.1f MB\n", m.files, m.peak,
               m.now);
    // Growth in the peak between the first and last samples shows memory kept from one file to the
    // next.
    printf("  peak growth from file 1 to file %zu: %.1f MB (goal: flat)\n", memory.back().files,
           memory.back().peak - memory.front().peak);
}

void runWholeBatch(ViewerContext& ctx, const TifDirSource& source, const std::string& outDir) {
    const size_t files = keptTifNames(directoryListing(source.folder)).size();
    // The count only divides the total time, so an empty folder returns before dividing by zero.
    if (files == 0) return;
    const int saved = muteStdout();
    const Clock::time_point start = Clock::now();
    renderTifDir(ctx, source, outDir, redrawImageFrame);
    const double seconds = secondsSince(start);
    restoreStdout(saved);
    printf("renderTifDir as the key n runs it: %.1f ms per file (two frames each), peak memory "
           "%.1f MB\n", seconds / files * 1e3, peakMemoryMB());
}

// Reads a PNG back into three planes, so the encoding floor compresses
// exactly the pixels the screenshot wrote.
bool readPlanes(const std::string& path, std::vector<uint8_t> planes[3], int& w, int& h) {
    GDALDataset* image = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    // Images with fewer than three bands are closed and refused, since three planes are filled
    // below.
    if (!image || image->GetRasterCount() < 3) {
        if (image) GDALClose(image);
        return false;
    }
    w = image->GetRasterXSize();
    h = image->GetRasterYSize();
    bool ok = true;
    for (int b = 0; b < 3; ++b) {
        planes[b].resize(size_t(w) * h);
        // After the first failed band, the short-circuit skips further reads, but the planes are
        // still resized.
        ok = ok && image->GetRasterBand(b + 1)->RasterIO(GF_Read, 0, 0, w, h, planes[b].data(), w,
                                                         h, GDT_Byte, 0, 0) == CE_None;
    }
    GDALClose(image);
    return ok;
}

void runScreenshot(ViewerContext& ctx, const std::string& outDir, int runs) {
    const std::string shotPath = outDir + "/bench_screenshot.png";
    const std::string floorPath = outDir + "/bench_encoding_floor.png";
    std::vector<double> capture, encode, frame;
    std::vector<uint8_t> planes[3];
    int w = 0, h = 0;
    for (int r = 0; r < runs; ++r) {
        Clock::time_point start = Clock::now();
        drawImageFrame(ctx);
        frame.push_back(secondsSince(start));
        const int saved = muteStdout();
        start = Clock::now();
        captureScreenshot(ctx, shotPath, 4, ExistingImage::Replace);
        // The capture time includes the redraw that follows every image, and only the PNG encode
        // of the same pixels is timed separately.
        redrawImageFrame(ctx);
        capture.push_back(secondsSince(start));
        restoreStdout(saved);
        // A failed read-back ends the function before any medians are printed.
        if (!readPlanes(shotPath, planes, w, h)) {
            printf("screenshot %s could not be read back\n", shotPath.c_str());
            return;
        }
        start = Clock::now();
        writePngRgb(floorPath, planes[0].data(), planes[1].data(), planes[2].data(), w, h);
        encode.push_back(secondsSince(start));
    }
    const double c = median(capture), e = median(encode), f = median(frame);
    printf("screenshot factor 4 (%d x %d), median of %d: captureScreenshot %.0f ms, "
           "writePngRgb alone %.0f ms, ratio %.2f (goal <= 1.5)\n", w, h, runs, c * 1e3, e * 1e3,
           c / e);
    printf("  one frame at window size %.0f ms; 17 frames + encoding would be %.0f ms; "
           "peak memory %.1f MB\n", f * 1e3, (17 * f + e) * 1e3, peakMemoryMB());
}

}  // namespace

int main(int argc, char** argv) {
    // glutInit runs before the argument checks so that GLUT removes its own options from argv
    // first.
    glutInit(&argc, argv);
    if (argc < 2) {
        printf("usage: batch_bench <scene-file> [points|triangles] [rounds] [stages]\n");
        return 2;
    }
    const bool triangles = argc > 2 && std::strcmp(argv[2], "triangles") == 0;
    // A missing or non-numeric count gives 0 from atoi, which is raised to 1.
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const bool stagesOnly = argc > 4 && std::strcmp(argv[4], "stages") == 0;
    glutInitDisplayMode(GLUT_RGBA | GLUT_SINGLE | GLUT_DEPTH);
    // The window size comes from the context's defaults before the window exists, so the context
    // must already be built here.
    static ViewerContext ctx;
    glutInitWindowSize(ctx.view.windowWidth, ctx.view.windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("batch_bench");

    // Set-up is timed with its console output muted, so the timing is not mixed with the modules'
    // messages.
    const int saved = muteStdout();
    const Clock::time_point start = Clock::now();
    const bool ready = setUpScene(ctx, argv[1]);
    const double setUp = secondsSince(start);
    restoreStdout(saved);
    if (!ready) {
        printf("the scene needs a grid, a tif_dir and an out_dir\n");
        return 1;
    }
    // The display flags change after set-up, so the set-up time is the same in either mode.
    if (triangles) showLitTriangles(ctx);
    printf("scene set up in %.0f ms, grids shown as %s, peak memory %.1f MB\n", setUp * 1e3,
           triangles ? "lit triangles" : "points", peakMemoryMB());

    const TifDirSource source = ctx.layers.tifDirs[0];
    const std::string outDir = ctx.layers.outDirs[0];
    runStages(ctx, source, outDir, rounds);
    // With "stages", the whole-batch and screenshot measurements are skipped.
    if (stagesOnly) return 0;
    runWholeBatch(ctx, source, outDir);
    runScreenshot(ctx, outDir, 3);
    return 0;
}
