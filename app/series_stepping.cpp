/*
 * Steps through a scene's series in the viewer and plays it on a GLUT timer. listSessionSeries
 * fills the session's SeriesCursor once, with mesh step names or the first tif_dir's file names.
 * stepSeries moves cursor.current by delta, shows that step and prepares the next one in the same
 * direction ahead of time. togglePlay starts a chain of playTick timers that step forward and can
 * move the camera along its path. A generation counter makes ticks left over from an earlier play
 * do nothing, and changePlayRate clamps the rate that spaces the ticks.
 */
#include "app/series_stepping.h"

#include <cstdio>

#include <GL/freeglut.h>

#include "app/camera_path_play.h"
#include "app/recentre.h"
#include "app/mesh_result_steps.h"
#include "app/mesh_step_ahead.h"
#include "app/series_grid.h"
#include "app/vector_field_steps.h"
#include "readers/series_listing.h"
#include "readers/series_time.h"

// Flushes after each line so the message appears at once.
static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A scene without a tif_dir steps through its mesh results: one name per step.
static bool listMeshSeries(const ViewerContext& ctx, SeriesCursor& cursor) {
    // An empty mesh list is still marked listed, so later calls return false without listing
    // again.
    if (!cursor.listed) {
        for (int step = 0; step < meshSeriesLength(ctx); ++step) cursor.names.push_back(meshStepName(ctx, step));
        cursor.listed = true;
    }
    return !cursor.names.empty();
}

bool listSessionSeries(ViewerContext& ctx, SeriesCursor& cursor) {
    // When meshSeriesLayer gives a layer, the tif_dir and grid checks are skipped.
    if (meshSeriesLayer(ctx)) return listMeshSeries(ctx, cursor);
    if (ctx.layers.tifDirs.empty()) {
        say("no tif_dir in the scene");
        return false;
    }
    if (ctx.layers.grids.empty()) {
        say("stepping through a series needs a grid layer in the scene");
        return false;
    }
    // A failed listing leaves listed false, so the next call tries the folder again.
    if (!cursor.listed) {
        std::string error;
        cursor.folder = ctx.layers.tifDirs[0].folder;
        if (!listSeriesFiles(cursor.folder, SeriesOrder::natural, cursor.names, error)) {
            say(error);
            return false;
        }
        cursor.listed = true;
    }
    // Checked on every call, so an empty folder prints its line each time.
    if (cursor.names.empty()) {
        say("no tif file in " + cursor.folder);
        return false;
    }
    return true;
}

static std::string pathOf(const SeriesCursor& cursor, int index) {
    return cursor.folder + "/" + cursor.names[static_cast<size_t>(index)];
}

static SeriesRequest requestFor(const ViewerContext& ctx, const SeriesCursor& cursor, int index) {
    return seriesRequest(ctx, SeriesPlace::seriesLayer, ctx.layers.tifDirs[0], pathOf(cursor, index));
}

static void readAhead(const ViewerContext& ctx, SeriesCursor& cursor, int index) {
    // Any earlier read is waited for before its future is replaced, even one for a step no longer
    // wanted.
    if (cursor.ahead.valid()) cursor.ahead.wait();  // an abandoned read finishes first
    cursor.ahead = std::future<PreparedSeries>();
    cursor.aheadIndex = -1;
    // An index past either end starts no read and leaves aheadIndex at -1.
    if (index < 0 || index >= static_cast<int>(cursor.names.size())) return;
    // The request is built here on the GL thread and captured by value, so the worker only runs
    // prepareSeriesFile.
    cursor.ahead = std::async(std::launch::async, [request = requestFor(ctx, cursor, index)] {
        return prepareSeriesFile(request);
    });
    cursor.aheadIndex = index;
}

bool stepSeries(ViewerContext& ctx, ViewerSession& session, int delta) {
    SeriesCursor& cursor = session.series;
    if (!listSessionSeries(ctx, cursor)) return false;
    const int count = static_cast<int>(cursor.names.size());
    const MeshLayer* meshSeries = meshSeriesLayer(ctx);
    // Mesh results show a step from the start (step 1): stepping goes on
    // from it. No file of a raster series is on screen before the first step.
    const int current = cursor.current < 0 && meshSeries ? meshSeries->result->shown.step : cursor.current;
    const int target = current < 0 ? 0 : current + delta;
    // With count 5, current 4 and delta +1, target is 5, and the line printed is "series end: step
    // 5 / 5".
    if (target < 0 || target >= count) {
        say("series " + std::string(target < 0 ? "start" : "end") + ": step " + std::to_string(current + 1) +
            " / " + std::to_string(count));
        return false;
    }
    if (meshSeries) {
        // The next mesh step is started in the stepping direction only after the target is shown.
        MeshStepRead ready = takeMeshStepAhead(cursor.meshAhead, target);
        showMeshSeriesStep(ctx, target, &ready);
        startMeshStepAhead(ctx, cursor.meshAhead, target + (delta < 0 ? -1 : 1));
        cursor.current = target;
        session.cornerText = "step " + std::to_string(target + 1) + " / " + std::to_string(count) + "  " +
                             cursor.names[static_cast<size_t>(target)] + "  " + meshStepTime(ctx, target);
        say(session.cornerText);
        return true;
    }
    PreparedSeries step;
    // A prepared file is used only when it is for the target. Otherwise the file is read here, and
    // the mismatched read is waited out by readAhead.
    if (cursor.aheadIndex == target && cursor.ahead.valid()) {
        step = cursor.ahead.get();
        cursor.aheadIndex = -1;
    } else {
        step = prepareSeriesFile(requestFor(ctx, cursor, target));
    }
    installSeriesGrid(ctx, SeriesPlace::seriesLayer, ctx.layers.tifDirs[0], pathOf(cursor, target), step);
    showFieldStep(ctx, target);
    cursor.current = target;
    session.cornerText = "step " + std::to_string(target + 1) + " / " + std::to_string(count) + "  " +
                         cursor.names[static_cast<size_t>(target)];
    say(session.cornerText);
    // Forward steps read target+1 and backward steps target-1. At either end nothing is started.
    readAhead(ctx, cursor, target + (delta < 0 ? -1 : 1));
    return true;
}

// The times of the series' steps, for a camera path keyed by time: a mesh
// result's own, a tif_dir's by the scene's time_from_name or time_file line.
static bool stepSeconds(const ViewerContext& ctx, const SeriesCursor& cursor, std::vector<double>& seconds,
                        std::string& why) {
    SeriesTimes times;
    // Mesh result times are used only when the scene has no tif_dir.
    if (meshSeriesLayer(ctx) && ctx.layers.tifDirs.empty()) {
        times = meshSeriesTimes(ctx);
    } else if (!timeRuleSet(ctx.layers.timeRule)) {
        why = "the scene gives the files no times (a time_from_name or time_file line)";
        return false;
    } else if (!seriesTimes(ctx.layers.timeRule, cursor.names, times, why)) {
        return false;
    }
    if (times.seconds.size() < cursor.names.size()) {
        // A reason already set by seriesTimes is kept.
        if (why.empty()) why = "the series' steps have no times";
        return false;
    }
    seconds = times.seconds;
    return true;
}

static void playTick(int generation) {
    // The timer can fire with no current window or no context attached; the tick then just ends.
    if (glutGetWindow() == 0) return;
    ViewerContext* ctx = static_cast<ViewerContext*>(glutGetWindowData());
    if (!ctx) return;
    ViewerSession& session = viewerSession(*ctx);
    PlayState& play = session.play;
    // A generation mismatch drops ticks scheduled by an earlier play.
    if (!play.playing || generation != play.generation) return;
    // Play stops at the last step, or when stepSeries fails.
    if (session.series.current + 1 >= static_cast<int>(session.series.names.size()) ||
        !stepSeries(*ctx, session, +1)) {
        play.playing = false;
        say("paused at the last step");
    } else if (followsPath(ctx->cameraPath)) {
        // Playing moves the camera along the path, to the pose of the step
        // shown: its number, or its time on a path keyed by time.
        const size_t current = static_cast<size_t>(session.series.current);
        // An untimed path takes the 1-based step number. A timed path indexes pathSeconds by the
        // 0-based step and is skipped when that step has no time.
        if (!ctx->cameraPath.timeKeys) placeOnPath(*ctx, session.series.current + 1);
        else if (current < play.pathSeconds.size()) placeOnPath(*ctx, play.pathSeconds[current]);
        recentreGeometry(*ctx);
    }
    glutPostRedisplay();
    // The interval is in whole milliseconds: rate 2 gives 500 ms, rate 32 gives 31 ms and rate
    // 0.25 gives 4000 ms.
    if (play.playing) glutTimerFunc(static_cast<unsigned>(1000 / play.rate), playTick, generation);
}

void togglePlay(ViewerContext& ctx, ViewerSession& session) {
    PlayState& play = session.play;
    if (play.playing) {
        play.playing = false;
        // Bumping the generation makes the tick already scheduled return without stepping.
        ++play.generation;
        say("paused");
        return;
    }
    if (!listSessionSeries(ctx, session.series)) return;
    // Cleared on each start. If stepSeconds fails it stays empty, so playTick never places the
    // camera on a timed path.
    play.pathSeconds.clear();
    if (followsPath(ctx.cameraPath) && ctx.cameraPath.timeKeys) {
        std::string why;
        if (!stepSeconds(ctx, session.series, play.pathSeconds, why))
            say("camera path " + ctx.cameraPath.file + " is keyed by time, but " + why + ": the camera stays");
    }
    // Said once a session, as the run of vemo-render says it once.
    if (followsPath(ctx.cameraPath) && !play.groundChecked) {
        play.groundChecked = true;
        const bool timed = ctx.cameraPath.timeKeys;
        const long long steps = static_cast<long long>(session.series.names.size());
        // The ground check runs for an untimed path, or when every step has a time.
        if (!timed || static_cast<long long>(play.pathSeconds.size()) == steps)
            if (const std::string below =
                    pathBelowGround(ctx, 0, steps, 1, timed ? &play.pathSeconds : nullptr);
                !below.empty())
                say(below);
    }
    play.playing = true;
    ++play.generation;
    char line[64];
    std::snprintf(line, sizeof line, "playing at %g steps per second", play.rate);
    say(line);
    // The first tick fires at 0 ms, so play steps at once.
    glutTimerFunc(0, playTick, play.generation);
}

void changePlayRate(ViewerSession& session, double factor) {
    PlayState& play = session.play;
    double rate = play.rate * factor;
    // For example, rate 32 doubled gives 64 and is clamped to 32.
    if (rate < 0.25) rate = 0.25;
    if (rate > 32) rate = 32;
    play.rate = rate;
    char line[64];
    std::snprintf(line, sizeof line, "play rate %g steps per second", play.rate);
    say(line);
}
