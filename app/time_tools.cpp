/*
 * Walks the first tif_dir's series one file at a time, plays it on a GLUT timer, probes points,
 * and writes hydrographs and the envelope, all from the GL thread. The state lives in a TimeTools
 * kept in ctx.timeTools. stepSeries lists the folder once, takes the worker's read-ahead if it is
 * for the target file and otherwise reads the file itself, moves the cells into the series grid,
 * uploads or rebuilds the geometry, then starts reading the next file in the direction of travel.
 * The playing state and a generation counter let stale timer callbacks stop on their own.
 */
#include "app/time_tools.h"

#include <cstdio>
#include <future>
#include <vector>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/batch_shots.h"
#include "app/layer_styles.h"
#include "app/probe.h"
#include "app/series_grid.h"
#include "geometry/grid_geometry.h"
#include "model/scene_setup.h"
#include "output/envelope_writer.h"
#include "output/hydrograph_writer.h"
#include "readers/envelope.h"
#include "readers/grid_accumulation.h"
#include "readers/hydrograph.h"
#include "readers/raster_reader.h"
#include "readers/series_listing.h"
#include "render/layer_upload.h"
#include "render/overlay_marks.h"

namespace {

// What the read-ahead needs, taken on the GL thread: the record the file
// will become (switches of the grid it will replace), and a copy of the base.
struct StepRequest {
    TifDirSource source;
    GridLayer record;
    // True only when the source adds onto a base grid and one exists; base is filled only then.
    bool stack = false;
    GridLayer base;  // a copy of the record: shares the values, no GL state used
    // The window the geometry was computed for; stepSeries compares it with the window it finds at
    // install time.
    WindowSquare square;
};

// Takes the request by value so that the worker thread works on its own copy; the base is passed
// only when stacking.
PreparedSeriesGrid prepareStep(StepRequest request) {
    return prepareSeriesGrid(std::move(request.record), request.source, request.stack ? &request.base : nullptr,
                             request.square);
}

}  // namespace

// Per-context series state; current and aheadIndex are 0-based indices into names, with -1 meaning
// none.
struct TimeTools {
    // Once set, the names are not listed again for the rest of the run.
    bool listed = false;
    std::string folder;
    std::vector<std::string> names;
    int current = -1;  // 0-based index of the file shown; -1 before the first step
    // The worker's read of the file at aheadIndex, started with std::async.
    std::future<PreparedSeriesGrid> ahead;
    int aheadIndex = -1;
    bool playing = false;
    double rate = 2;  // steps per second
    // Bumped on every play or pause; a timer callback that carries an older value neither steps
    // nor schedules itself again.
    int playGeneration = 0;
    // The line drawn in the window corner: the step line or the envelope's line.
    std::string cornerText;
    bool probed = false;
    ProbePick probe;
};

static TimeTools& timeTools(ViewerContext& ctx) {
    if (!ctx.timeTools) ctx.timeTools = std::make_shared<TimeTools>();
    return *ctx.timeTools;
}

static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The series of the first tif_dir, listed once per run.
static bool listSeries(ViewerContext& ctx, TimeTools& tools) {
    if (ctx.layers.tifDirs.empty()) {
        say("no tif_dir in the scene");
        return false;
    }
    if (ctx.layers.grids.empty()) {
        say("stepping through a series needs a grid layer in the scene");
        return false;
    }
    // A failed listing leaves listed false, so the next key press tries again.
    if (!tools.listed) {
        std::string error;
        tools.folder = ctx.layers.tifDirs[0].folder;
        if (!listSeriesFiles(tools.folder, tools.names, error)) {
            say(error);
            return false;
        }
        tools.listed = true;
    }
    if (tools.names.empty()) {
        say("no tif file in " + tools.folder);
        return false;
    }
    return true;
}

// Built on the GL thread so that the worker only touches copies. The record takes its path, colour
// and style from the source, and its display switches from the last grid.
static StepRequest requestFor(const ViewerContext& ctx, const TimeTools& tools, int index) {
    const TifDirSource& source = ctx.layers.tifDirs[0];
    // The grid the file will take copies these switches (app/series_grid.h).
    const GridLayer& last = ctx.layers.grids.back();
    StepRequest request;
    request.source = source;
    request.record.path = source.folder + "/" + tools.names[static_cast<size_t>(index)];
    request.record.color = source.color;
    request.record.style = source.style;
    copyDisplaySwitches(request.record, last);
    // With no grid holding cells, baseGridIndex is -1 and the file is shown unstacked even when
    // the source says add.
    request.stack = source.add && ctx.window.baseGridIndex != -1;
    if (request.stack) request.base = ctx.layers.grids[static_cast<size_t>(ctx.window.baseGridIndex)];
    request.square = lastBuiltWindow(ctx);
    // The copy must not hold GL names another thread could think it owns.
    request.base.vertexBuffer = request.base.colorBuffer = request.base.normalBuffer = 0;
    return request;
}

static void readAhead(ViewerContext& ctx, TimeTools& tools, int index) {
    if (tools.ahead.valid()) tools.ahead.wait();  // an abandoned read finishes first
    tools.ahead = std::future<PreparedSeriesGrid>();
    tools.aheadIndex = -1;
    // An index past either end starts no read: after the last file aheadIndex stays -1.
    if (index < 0 || index >= static_cast<int>(tools.names.size())) return;
    tools.ahead = std::async(std::launch::async, prepareStep, requestFor(ctx, tools, index));
    tools.aheadIndex = index;
}

static bool sameSquare(const WindowSquare& a, const WindowSquare& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.side == b.side;
}

bool stepSeries(ViewerContext& ctx, int delta) {
    TimeTools& tools = timeTools(ctx);
    if (!listSeries(ctx, tools)) return false;
    const int count = static_cast<int>(tools.names.size());
    // The first step shows file 0 whatever the direction; after that, current 4 with delta -1
    // gives target 3.
    int target = tools.current < 0 ? 0 : tools.current + delta;
    // At either end nothing changes; with 10 files at the last, the line reads "series end: step
    // 10 / 10".
    if (target < 0 || target >= count) {
        say("series " + std::string(target < 0 ? "start" : "end") + ": step " + std::to_string(tools.current + 1) +
            " / " + std::to_string(count));
        return false;
    }
    PreparedSeriesGrid step;
    // The read-ahead is used only when it is for this exact file; any other target is read here,
    // and the GL thread waits for it.
    if (tools.aheadIndex == target && tools.ahead.valid()) {
        step = tools.ahead.get();
        // get() consumes the future, so the index is cleared to match.
        tools.aheadIndex = -1;
    } else {
        step = prepareStep(requestFor(ctx, tools, target));
    }
    const TifDirSource& source = ctx.layers.tifDirs[0];
    const std::string& name = tools.names[static_cast<size_t>(target)];
    GridLayer& grid = seriesGrid(ctx, source, name);
    // Only cells, placement, noData, colour values and style move over; the grid's own display
    // switches and colour stay.
    grid.values = std::move(step.grid.values);
    grid.width = step.grid.width;
    grid.height = step.grid.height;
    grid.cellSize = step.grid.cellSize;
    grid.xll = step.grid.xll;
    grid.yll = step.grid.yll;
    grid.noData = step.grid.noData;
    grid.colourValues = std::move(step.grid.colourValues);
    grid.style = step.grid.style;
    if (grid.style.hasRamp) setLegendFrom(ctx, grid.style);
    const bool lines = grid.showRowLines || grid.showColumnLines;
    const WindowSquare square = lastBuiltWindow(ctx);
    // Computed ahead for the window and switches of then: any change
    // since means computing again here.
    const GridLayer& ahead = step.grid;
    if (sameSquare(square, step.square) && grid.color == ahead.color &&
        lines == (ahead.showRowLines || ahead.showColumnLines) && grid.showTriangles == ahead.showTriangles &&
        grid.showQuads == ahead.showQuads)
        uploadGridGeometry(ctx, grid, step.geometry, square, lines, grid.showTriangles, grid.showQuads);
    else
        buildGridGeometry(ctx, grid, square, lines, grid.showTriangles, grid.showQuads);
    // current advances only once the file is installed.
    tools.current = target;
    tools.cornerText = "step " + std::to_string(target + 1) + " / " + std::to_string(count) + "  " + name;
    say(tools.cornerText);
    // After a step back the previous file is read ahead: target 3 with delta -1 reads file 2.
    readAhead(ctx, tools, target + (delta < 0 ? -1 : 1));
    return true;
}

static void playTick(int generation) {
    // The timer can fire after the window has closed; without a current window there is no context
    // to step.
    if (glutGetWindow() == 0) return;
    ViewerContext* ctx = static_cast<ViewerContext*>(glutGetWindowData());
    if (!ctx || !ctx->timeTools) return;
    TimeTools& tools = *ctx->timeTools;
    if (!tools.playing || generation != tools.playGeneration) return;
    // Stops when the file shown is the last one, or when a step fails.
    if (tools.current + 1 >= static_cast<int>(tools.names.size()) || !stepSeries(*ctx, +1)) {
        tools.playing = false;
        say("paused at the last step");
    }
    glutPostRedisplay();
    // The interval in ms comes from the rate: 2 steps per second gives 500, 0.25 gives 4000, and
    // 32 gives 31 after truncation.
    if (tools.playing) glutTimerFunc(static_cast<unsigned>(1000 / tools.rate), playTick, generation);
}

void togglePlay(ViewerContext& ctx) {
    TimeTools& tools = timeTools(ctx);
    if (tools.playing) {
        tools.playing = false;
        // The bump makes the timer already scheduled do nothing, so a quick resume does not leave
        // two timers running.
        ++tools.playGeneration;
        say("paused");
        return;
    }
    if (!listSeries(ctx, tools)) return;
    tools.playing = true;
    ++tools.playGeneration;
    char line[64];
    std::snprintf(line, sizeof line, "playing at %g steps per second", tools.rate);
    say(line);
    // A 0 ms first tick makes play step at once; before any step this shows file 1.
    glutTimerFunc(0, playTick, tools.playGeneration);
}

void changePlayRate(ViewerContext& ctx, double factor) {
    TimeTools& tools = timeTools(ctx);
    // Clamped to 0.25..32: at 32, doubling stays 32; at 0.25, halving stays 0.25.
    double rate = tools.rate * factor;
    if (rate < 0.25) rate = 0.25;
    if (rate > 32) rate = 32;
    tools.rate = rate;
    char line[64];
    std::snprintf(line, sizeof line, "play rate %g steps per second", tools.rate);
    say(line);
}

void probeAtPixel(ViewerContext& ctx, int px, int py) {
    TimeTools& tools = timeTools(ctx);
    ProbePick pick = pickAtPixel(ctx, px, py);
    // A miss keeps the earlier probe point and its marker.
    if (!pick.hit) {
        say("probe: nothing under the cursor");
        return;
    }
    tools.probed = true;
    tools.probe = pick;
    say(probeLine(ctx, pick.x, pick.y));
}

void writeProbeHydrograph(ViewerContext& ctx) {
    TimeTools& tools = timeTools(ctx);
    if (!tools.probed) {
        say("hydrograph: probe a point first");
        return;
    }
    if (ctx.layers.outDirs.empty()) {
        say("hydrograph: no out_dir in the scene");
        return;
    }
    if (!listSeries(ctx, tools)) return;
    const TifDirSource& source = ctx.layers.tifDirs[0];
    // The base grid is passed only when the source adds and a base exists, in the same way
    // stepping stacks.
    const GridLayer* base = source.add && ctx.window.baseGridIndex != -1
                                ? &ctx.layers.grids[static_cast<size_t>(ctx.window.baseGridIndex)]
                                : nullptr;
    std::vector<HydrographRow> rows = readHydrograph(tools.folder, tools.names, tools.probe.x, tools.probe.y,
                                                     base, source.threshold);
    char stem[128];
    // Two decimals in the name: a probe at x 512.5, y 7.1 gives hydrograph_512.50_7.10.
    std::snprintf(stem, sizeof stem, "hydrograph_%.2f_%.2f", tools.probe.x, tools.probe.y);
    const std::string path = ctx.layers.outDirs[0] + "/" + stem;
    std::string error;
    // The CSV is written first; if it fails, no plot is attempted.
    if (!writeHydrographCsv(rows, path + ".csv", error)) {
        say(error);
        return;
    }
    char title[128];
    std::snprintf(title, sizeof title, "hydrograph at x %.2f, y %.2f", tools.probe.x, tools.probe.y);
    if (!writeHydrographPlot(rows, title, path + ".png", error)) {
        say(error);
        return;
    }
    // A message left in error by a successful plot write is added in parentheses.
    say("hydrograph of " + std::to_string(rows.size()) + " files: " + path + ".csv, " + path + ".png" +
        (error.empty() ? "" : " (" + error + ")"));
}

void showEnvelope(ViewerContext& ctx) {
    TimeTools& tools = timeTools(ctx);
    if (!listSeries(ctx, tools)) return;
    const TifDirSource& source = ctx.layers.tifDirs[0];
    EnvelopeResult envelope;
    std::string error;
    if (!computeEnvelope(tools.folder, tools.names, source.threshold, envelope, error)) {
        say(error);
        return;
    }
    std::string written;
    if (!ctx.layers.outDirs.empty()) {
        if (writeEnvelope(envelope, ctx.layers.outDirs[0], error)) {
            // The probe path is set only when the files were written.
            written = ctx.layers.outDirs[0] + "/envelope_max.tif";
            say("envelope of " + std::to_string(envelope.steps) + " files: " + ctx.layers.outDirs[0] +
                "/envelope_{max,arrival,duration}.tif");
        } else {
            say(error);
        }
    }
    GridLayer& grid = seriesGrid(ctx, source, "envelope");
    // The probe reads an add grid's own value from its file: the written maximum.
    if (!written.empty()) grid.path = written;
    else grid.add = false;
    const int64_t cells = static_cast<int64_t>(envelope.width) * envelope.height;
    // If the cell array cannot be allocated, the function stops here and builds nothing.
    if (!allocFloatArray(grid.values, cells)) return;
    // The envelope's rows run top-down as in the files; grids hold the south row first.
    for (int32_t r = 0; r < envelope.height; ++r)
        std::copy(envelope.maximum.begin() + static_cast<ptrdiff_t>(r) * envelope.width,
                  envelope.maximum.begin() + static_cast<ptrdiff_t>(r + 1) * envelope.width,
                  grid.values.get() + static_cast<ptrdiff_t>(envelope.height - 1 - r) * envelope.width);
    grid.width = envelope.width;
    grid.height = envelope.height;
    grid.cellSize = envelope.geoTransform[1];
    // Using the GDAL geotransform, [0] and [3] are the outer left and top edges and [1] is the
    // cell width; xll and yll are the centre of the lower-left cell. With top 1000, cell 10 and
    // height 3, yll is 1000 - 5 - 20 = 975.
    grid.xll = envelope.geoTransform[0] + 0.5 * grid.cellSize;
    grid.yll = envelope.geoTransform[3] - 0.5 * grid.cellSize - (grid.height - 1) * grid.cellSize;
    grid.noData = envelopeMaximumNoData;
    // Stacked onto the base grid under the same condition as series steps.
    if (source.add && ctx.window.baseGridIndex != -1)
        accumulateGrid(grid, ctx.layers.grids[static_cast<size_t>(ctx.window.baseGridIndex)], source.threshold);
    buildGridGeometry(ctx, grid, lastBuiltWindow(ctx), grid.showRowLines || grid.showColumnLines,
                      grid.showTriangles, grid.showQuads);
    tools.cornerText = "envelope: maximum over " + std::to_string(envelope.steps) + " files";
    say(tools.cornerText);
}

// The marker is drawn relative to the scene origin and then to the camera; nothing is drawn before
// a series tool has created the state.
void drawTimeOverlay(const ViewerContext& ctx, OverlayTextFn overlayText) {
    if (!ctx.timeTools) return;
    const TimeTools& tools = *ctx.timeTools;
    if (tools.probed)
        drawProbeMarker((tools.probe.x - ctx.sceneOriginX) - ctx.camera.x,
                        (tools.probe.y - ctx.sceneOriginY) - ctx.camera.y, tools.probe.z);
    drawCornerText(tools.cornerText, overlayText, ctx.view.windowWidth, ctx.view.windowHeight);
}
