/*
 * Maps frame numbers of a camera-path run to series files and path keys, and keeps each frame's
 * scene state a function of the camera pose alone. pathFrame picks the file and key, and
 * placeOnPath moves the camera to the pose cameraPoseAt gives for that key. followPath rebuilds
 * geometry only when the lattice window changes, and sets the scene top from a top measured once
 * plus the series value. drawnGroundAt and pathBelowGround test keyframes and sampled steps
 * against the exaggerated terrain to warn of views from below.
 */
#include "app/camera_path_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/no_data.h"
#include "readers/series_range.h"
#include "render/layer_upload.h"

PathFrame pathFrame(long long frame, int perStep, const std::vector<double>* fileSeconds) {
    // A perStep of zero or below counts as one frame per file, which keeps the division and modulo
    // defined.
    const long long per = std::max(perStep, 1);
    PathFrame at;
    at.file = frame / per;
    // Frame 9 with perStep 4 gives file 2, share 0.25 and, without times, key 3.25.
    const double share = static_cast<double>(frame % per) / static_cast<double>(per);
    at.key = static_cast<double>(at.file + 1) + share;
    const long long count = fileSeconds ? static_cast<long long>(fileSeconds->size()) : 0;
    if (at.file < count) {
        const std::vector<double>& t = *fileSeconds;
        const size_t k = static_cast<size_t>(at.file);
        // With times {0, 60, 180}, frame 9 at perStep 4 is file 2, the last one, so the interval
        // is 180 - 60 = 120 and the key is 180 + 0.25 * 120 = 210. A single time gives interval 0,
        // so the key stays t[0]. Files past the end of the time list keep the step key.
        const double interval = k + 1 < t.size() ? t[k + 1] - t[k] : k > 0 ? t[k] - t[k - 1] : 0;
        at.key = share == 0 ? t[k] : t[k] + share * interval;
    }
    return at;
}

std::string pathFrameName(long long frame) {
    char name[40];
    // Frame 0 becomes frame_000001.png; numbers wider than six digits simply widen the name, and
    // 40 characters hold any long long.
    std::snprintf(name, sizeof name, "frame_%06lld.png", frame + 1);
    return name;
}

WindowSquare pathWindowAt(const ViewerContext& ctx, double x, double y) {
    WindowSquare square;
    square.side = ctx.window.tileSize * ctx.window.baseCellSize;
    // A zero or NaN side, both caught by the negated test, falls back to the window already built.
    if (!(square.side > 0)) return lastBuiltWindow(ctx);
    const double quarter = square.side * 0.25;
    // With a side of 1000 and x = 1130: the quarter is 250, round(4.52) = 5 gives the lattice
    // point 1250, so x0 = 750 and the window spans 750..1750.
    square.x0 = std::round(x / quarter) * quarter - square.side * 0.5;
    square.y0 = std::round(y / quarter) * quarter - square.side * 0.5;
    return square;
}

WindowSquare pathWindowAtKey(const ViewerContext& ctx, double key) {
    const CameraPose pose = cameraPoseAt(ctx.cameraPath, key);
    return pathWindowAt(ctx, pose.x, pose.y);
}

void placeOnPath(ViewerContext& ctx, double key) {
    const CameraPose pose = cameraPoseAt(ctx.cameraPath, key);
    // Path poses are absolute map coordinates; the camera is stored relative to the scene origin.
    ctx.camera.x = pose.x - ctx.sceneOriginX;
    ctx.camera.y = pose.y - ctx.sceneOriginY;
    ctx.camera.z = pose.z;
    ctx.camera.heading = pose.heading;
    ctx.camera.pitch = pose.pitch;
}

double highestValue(const GridLayer& grid) {
    // -1e300 stands for "no value", so the std::max calls in measurePathTop pass over it.
    if (!grid.values || grid.width <= 0 || grid.height <= 0) return -1e300;
    const ValueRange range =
        layerRange(grid.values.get(), static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), grid.noData);
    return range.valid ? range.max : -1e300;
}

PathTop measurePathTop(const ViewerContext& ctx) {
    PathTop top;
    top.fixed = ctx.sceneTopZ;
    for (const GridLayer& grid : ctx.layers.grids) top.fixed = std::max(top.fixed, highestValue(grid));
    for (const VectorFieldLayer& field : ctx.layers.vectorFields) {
        if (!field.baseValues || field.width <= 0 || field.height <= 0) continue;
        const ValueRange base = layerRange(field.baseValues.get(),
                                           static_cast<size_t>(field.width) * static_cast<size_t>(field.height),
                                           field.noData);
        if (base.valid) top.fixed = std::max(top.fixed, base.max + 0.05);
    }
    return top;
}

void followPath(ViewerContext& ctx, const PathTop& top, double seriesTop) {
    const WindowSquare square =
        pathWindowAt(ctx, ctx.camera.x + ctx.sceneOriginX, ctx.camera.y + ctx.sceneOriginY);
    const WindowSquare built = lastBuiltWindow(ctx);
    // A rebuild happens only when the lattice corner differs from the last built one, so frames
    // within the same lattice cell reuse the geometry.
    if (square.x0 != built.x0 || square.y0 != built.y0) {
        for (GridLayer& grid : ctx.layers.grids) buildGridGeometry(ctx, grid, square, true, true, true);
        for (VectorFieldLayer& field : ctx.layers.vectorFields)
            if (buildVectorFieldGeometry(ctx, field, square) < 0) field.vertexCount = 0;
        recordWindowBuild(ctx.window, square, WindowCentre{square.x0 + square.side * 0.5, square.y0 + square.side * 0.5});
    }
    // The top is taken from the fixed measure and the series value only, never from the previous
    // sceneTopZ, so the result does not depend on the frames drawn before.
    ctx.sceneTopZ = std::max(top.fixed, seriesTop);
}

namespace {

// A grid's value at a map point, bilinear between the four cell centres
// around it; the nearest valid one where some of them are no-data.
double gridValueAt(const GridLayer& grid, double x, double y) {
    // u and v are cell coordinates from the lower-left cell centre; points outside [0, width-1] by
    // [0, height-1] give NaN.
    const double u = (x - grid.xll) / grid.cellSize, v = (y - grid.yll) / grid.cellSize;
    if (!(u >= 0 && v >= 0 && u <= grid.width - 1 && v <= grid.height - 1)) return NAN;
    const int i0 = std::min(static_cast<int>(u), std::max(grid.width - 2, 0));
    const int j0 = std::min(static_cast<int>(v), std::max(grid.height - 2, 0));
    const double fu = u - i0, fv = v - j0;
    double sum = 0, weights = 0, nearest = NAN, nearestDistance = INFINITY;
    for (int dj = 0; dj <= 1; ++dj)
        for (int di = 0; di <= 1; ++di) {
            const int i = std::min(i0 + di, grid.width - 1), j = std::min(j0 + dj, grid.height - 1);
            // Row j lies at yll + j cells, as the grid's geometry draws it.
            const float value = grid.values.get()[static_cast<size_t>(j) * grid.width + i];
            if (!std::isfinite(value) || isNoData(value, grid.noData)) continue;
            const double w = (di ? fu : 1 - fu) * (dj ? fv : 1 - fv);
            sum += w * value;
            weights += w;
            const double distance = std::hypot(di - fu, dj - fv);
            if (distance < nearestDistance) nearestDistance = distance, nearest = value;
        }
    // The four weights sum to 1, so this holds when every corner with real weight is valid.
    // Otherwise the nearest valid corner is returned, in cell units, or NaN when none is valid.
    if (weights > 0.999) return sum / weights;
    return nearest;
}

// "3, 5-9, 12": whole numbers from 1, runs joined, at most a dozen pieces.
std::string numberRuns(const std::vector<long long>& numbers) {
    std::string text;
    int pieces = 0;
    // Consecutive numbers form one run: {3, 5, 6, 7, 8, 9, 12} gives "3, 5-9, 12". The input is
    // expected in ascending order, as the callers push it; an empty list gives "".
    for (size_t k = 0; k < numbers.size();) {
        size_t last = k;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        // From the thirteenth piece on, ", ..." ends the text.
        if (++pieces > 12) {
            text += ", ...";
            break;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(numbers[k]);
        if (last > k) text += "-" + std::to_string(numbers[last]);
        k = last + 1;
    }
    return text;
}

}  // namespace

double drawnGroundAt(const ViewerContext& ctx, double x, double y) {
    double ground = NAN;
    for (const GridLayer& grid : ctx.layers.grids) {
        // Stacked grids and grids whose values are not in memory are passed over.
        if (grid.add || !grid.values || grid.width <= 0 || grid.height <= 0 || !(grid.cellSize > 0)) continue;
        const double value = gridValueAt(grid, x, y);
        // The test is true while ground is still NaN, so the first finite value is taken and after
        // that the highest.
        if (std::isfinite(value) && !(value <= ground)) ground = value;
    }
    const ViewState& view = ctx.view;
    // A NaN ground stays NaN through the exaggeration, and z < NaN is false, so a point over no
    // grid never counts as below.
    return view.lowestZ + view.exaggeration * (ground - view.lowestZ);
}

std::string pathBelowGround(const ViewerContext& ctx, long long begin, long long end, int perStep,
                            const std::vector<double>* fileSeconds) {
    const auto below = [&](double x, double y, double z) { return z < drawnGroundAt(ctx, x, y); };
    std::vector<long long> keyframes, steps;
    const std::vector<CameraKeyframe>& k = ctx.cameraPath.keyframes;
    for (size_t i = 0; i < k.size(); ++i)
        if (below(k[i].x, k[i].y, k[i].z)) keyframes.push_back(static_cast<long long>(i) + 1);
    for (long long frame = begin; frame < end; ++frame) {
        const PathFrame at = pathFrame(frame, perStep, fileSeconds);
        // Once a file's step is recorded, that file's later frames are skipped. Frames that were
        // not below are each tested until one is.
        if (!steps.empty() && steps.back() == at.file + 1) continue;
        const CameraPose pose = cameraPoseAt(ctx.cameraPath, at.key);
        if (below(pose.x, pose.y, pose.z)) steps.push_back(at.file + 1);
    }
    if (keyframes.empty() && steps.empty()) return "";
    std::string line = "camera path " + ctx.cameraPath.file + " runs below the ground";
    if (!keyframes.empty())
        line += std::string(" at keyframe") + (keyframes.size() > 1 ? "s " : " ") + numberRuns(keyframes);
    if (!steps.empty())
        line += std::string(keyframes.empty() ? " at " : " and at ") + (steps.size() > 1 ? "steps " : "step ") +
                numberRuns(steps);
    return line + ": those frames show the terrain from below";
}
