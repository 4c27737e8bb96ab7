#include "app/camera_path_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "readers/series_range.h"
#include "render/layer_upload.h"

PathFrame pathFrame(long long frame, int perStep, const std::vector<double>* fileSeconds) {
    const long long per = std::max(perStep, 1);
    PathFrame at;
    at.file = frame / per;
    const double share = static_cast<double>(frame % per) / static_cast<double>(per);
    at.key = static_cast<double>(at.file + 1) + share;
    const long long count = fileSeconds ? static_cast<long long>(fileSeconds->size()) : 0;
    if (at.file < count) {
        const std::vector<double>& t = *fileSeconds;
        const size_t k = static_cast<size_t>(at.file);
        const double interval = k + 1 < t.size() ? t[k + 1] - t[k] : k > 0 ? t[k] - t[k - 1] : 0;
        at.key = share == 0 ? t[k] : t[k] + share * interval;
    }
    return at;
}

std::string pathFrameName(long long frame) {
    char name[40];
    std::snprintf(name, sizeof name, "frame_%06lld.png", frame + 1);
    return name;
}

WindowSquare pathWindowAt(const ViewerContext& ctx, double x, double y) {
    WindowSquare square;
    square.side = ctx.window.tileSize * ctx.window.baseCellSize;
    if (!(square.side > 0)) return lastBuiltWindow(ctx);
    const double quarter = square.side * 0.25;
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
    ctx.camera.x = pose.x - ctx.sceneOriginX;
    ctx.camera.y = pose.y - ctx.sceneOriginY;
    ctx.camera.z = pose.z;
    ctx.camera.heading = pose.heading;
    ctx.camera.pitch = pose.pitch;
}

double highestValue(const GridLayer& grid) {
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
    if (square.x0 != built.x0 || square.y0 != built.y0) {
        for (GridLayer& grid : ctx.layers.grids) buildGridGeometry(ctx, grid, square, true, true, true);
        for (VectorFieldLayer& field : ctx.layers.vectorFields)
            if (buildVectorFieldGeometry(ctx, field, square) < 0) field.vertexCount = 0;
        recordWindowBuild(ctx.window, square, WindowCentre{square.x0 + square.side * 0.5, square.y0 + square.side * 0.5});
    }
    ctx.sceneTopZ = std::max(top.fixed, seriesTop);
}
