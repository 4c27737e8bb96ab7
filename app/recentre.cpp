#include "app/recentre.h"

#include <cmath>

#include "render/layer_upload.h"

RecentrePlan planRecentre(const ViewerContext& ctx) {
    RecentrePlan plan;
    const GeometryWindow& window = ctx.window;
    const double px = ctx.camera.x + ctx.sceneOriginX;
    const double py = ctx.camera.y + ctx.sceneOriginY;
    const double d = std::sqrt((px - window.centreX) * (px - window.centreX) +
                               (py - window.centreY) * (py - window.centreY));
    if (!(d > window.baseCellSize * 0.25 * window.tileSize)) return plan;
    if (window.held && px == window.heldForX && py == window.heldForY) return plan;  // a fit's window
    plan.rebuild = true;
    plan.square = windowAroundCamera(ctx);
    for (size_t i = 0; i < ctx.layers.grids.size(); ++i) {
        const GridLayer& grid = ctx.layers.grids[i];
        if (grid.xll < px && px < grid.xll + grid.width * grid.cellSize && grid.yll < py &&
            py < grid.yll + grid.height * grid.cellSize)
            plan.grids.push_back(i);
    }
    return plan;
}

void recentreGeometry(ViewerContext& ctx) {
    const RecentrePlan plan = planRecentre(ctx);
    if (!plan.rebuild) return;
    for (size_t i : plan.grids) {
        buildGridGeometry(ctx, ctx.layers.grids[i], plan.square, true, true, true);
        recordWindowBuild(ctx.window, plan.square, std::nullopt);
    }
    for (VectorFieldLayer& field : ctx.layers.vectorFields) {
        buildVectorFieldGeometry(ctx, field, plan.square);
        recordWindowBuild(ctx.window, plan.square, std::nullopt);
    }
}
