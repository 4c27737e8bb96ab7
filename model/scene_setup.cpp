/*
 * Prepares the scene before the first frame: the scene origin is the smallest lower-left corner of
 * the layers with data, the camera is placed relative to that origin, an active layer is picked,
 * and the geometry window is placed as a square of tileSize x baseCellSize map units.
 * computeSceneOrigin has to run before placeCamera and the window functions, because they add or
 * subtract sceneOriginX and sceneOriginY. windowForView starts from the square around the camera
 * and only moves it when the camera stands outside every grid. recordWindowBuild stores the place
 * of each build, and lastBuiltWindow reads it back.
 */
#include "model/scene_setup.h"
#include "model/messages.h"
#include "model/no_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

// Can only lower the origin; since computeSceneOrigin starts it at DBL_MAX, the first corner taken
// sets it outright.
static void takeCorner(ViewerContext& ctx, double x, double y) {
    ctx.sceneOriginX = std::min(ctx.sceneOriginX, x);
    ctx.sceneOriginY = std::min(ctx.sceneOriginY, y);
}

// If no grid, mesh, vector field or vector layer with vertices gives a corner, both origin values
// stay DBL_MAX.
void computeSceneOrigin(ViewerContext& ctx) {
    ctx.sceneOriginX = DBL_MAX;
    ctx.sceneOriginY = DBL_MAX;
    ctx.window.baseCellSize = 0;
    ctx.window.baseGridIndex = -1;
    const SceneLayers& layers = ctx.layers;
    for (size_t i = 0; i < layers.grids.size(); ++i) {
        const GridLayer& grid = layers.grids[i];
        // A grid that could not be read keeps cell size 0 and corner (0, 0):
        // as the base it would shrink the window to nothing.
        if ((!grid.values && !grid.lod && !grid.stackedOnLod) || grid.width <= 0 || grid.height <= 0) {
            emitMessage(MessageKind::Problem, "grid %s holds no cells: left out of the scene origin\n",
                        grid.path.c_str());
            continue;
        }
        takeCorner(ctx, grid.xll, grid.yll);
        // Only the first grid that holds cells sets the base cell size and index; later grids only
        // move the origin.
        if (ctx.window.baseGridIndex == -1) {
            ctx.window.baseCellSize = grid.cellSize;
            ctx.window.baseGridIndex = static_cast<int>(i);
        }
    }
    // Meshes and vector fields always count, with no emptiness check of their own.
    for (const MeshLayer& mesh : layers.meshes) takeCorner(ctx, mesh.minX, mesh.minY);
    for (const VectorFieldLayer& field : layers.vectorFields) takeCorner(ctx, field.xll, field.yll);
    // A vector layer without vertices has no corner of its own.
    for (const VectorLayer& layer : layers.vectors)
        if (layer.vertexCount > 0) takeCorner(ctx, layer.minX, layer.minY);
}

// Camera coordinates are relative to the scene origin: a start x of 500100 with origin x 500000
// puts camera.x at 100. When a position is given, z keeps whatever value it already held.
bool placeCamera(ViewerContext& ctx, const StartPosition& start) {
    // A "pos" of -1 in x or y reads as no position, as it always has.
    if (!start.given || start.x == -1 || start.y == -1) {
        ctx.camera.x = ctx.camera.y = ctx.camera.z = 100;
        return false;
    }
    ctx.camera.x = start.x - ctx.sceneOriginX;
    ctx.camera.y = start.y - ctx.sceneOriginY;
    return true;
}

void chooseActiveLayer(ViewerContext& ctx) {
    ViewState& view = ctx.view;
    view.activeLayerKind = kindNone;
    view.activeLayerIndex = -1;
    // Each later line overrides the one before, so a grid wins over a mesh and a mesh wins over a
    // vector layer.
    if (!ctx.layers.vectors.empty()) view.activeLayerKind = kindVector, view.activeLayerIndex = 0;
    if (!ctx.layers.meshes.empty()) view.activeLayerKind = kindMesh, view.activeLayerIndex = 0;
    if (!ctx.layers.grids.empty()) view.activeLayerKind = kindGrid, view.activeLayerIndex = 0;
}

WindowSquare windowAroundCamera(const ViewerContext& ctx) {
    WindowSquare square;
    // With tileSize 256 and baseCellSize 2 the side is 512; a camera at absolute (1000, 2000) then
    // gives x0 744 and y0 1744. With no base grid, baseCellSize is 0 and the side is 0.
    square.side = ctx.window.tileSize * ctx.window.baseCellSize;
    square.x0 = (ctx.camera.x + ctx.sceneOriginX) - square.side * 0.5;
    square.y0 = (ctx.camera.y + ctx.sceneOriginY) - square.side * 0.5;
    return square;
}

namespace {

// valid stays false until a grid with cells seeds the bounds, so the zero defaults are never taken
// as a real corner.
struct Extent {
    bool valid = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The cell centres of the grids that hold cells.
Extent gridsExtent(const ViewerContext& ctx) {
    Extent e;
    for (const GridLayer& grid : ctx.layers.grids) {
        if (grid.width <= 0 || grid.height <= 0 || !(grid.cellSize > 0)) continue;
        // These are centres of the last column and row: xll 0, width 100 and cell size 10 give x1
        // 990, not 1000.
        const double x1 = grid.xll + (grid.width - 1) * grid.cellSize, y1 = grid.yll + (grid.height - 1) * grid.cellSize;
        if (!e.valid) e = Extent{true, grid.xll, grid.yll, x1, y1};
        e.minX = std::min(e.minX, grid.xll), e.minY = std::min(e.minY, grid.yll);
        e.maxX = std::max(e.maxX, x1), e.maxY = std::max(e.maxY, y1);
    }
    return e;
}

// The middle height of the terrain as drawn: of the grids not stacked on
// another, as read, whatever the stacking; the exaggeration stretches it
// above the lowest value.
double middleTerrain(const ViewerContext& ctx) {
    // If no grid gives a finite, non-no-data value, these stay infinite and the result is NaN;
    // windowForView's drop test then fails and the camera's own ground position is used.
    double lowest = INFINITY, highest = -INFINITY;
    for (const GridLayer& grid : ctx.layers.grids) {
        if (grid.add || !grid.values || grid.width <= 0 || grid.height <= 0) continue;
        const size_t count = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
        for (size_t i = 0; i < count; ++i) {
            const float v = grid.values.get()[i];
            if (!std::isfinite(v) || isNoData(v, grid.noData)) continue;
            lowest = std::min(lowest, static_cast<double>(v));
            highest = std::max(highest, static_cast<double>(v));
        }
    }
    // Lowest 10, highest 30 and exaggeration 2 give 10 + 2 * 20 / 2 = 30.
    return lowest + ctx.view.exaggeration * (highest - lowest) / 2;
}

}  // namespace

// Uses the full cell area (xll to xll + width * cellSize, edges included) rather than the cell
// centres. Returns false when no grid holds cells, so a scene without grids never counts as beside
// them.
bool cameraBesideGrids(const ViewerContext& ctx) {
    const double px = ctx.camera.x + ctx.sceneOriginX, py = ctx.camera.y + ctx.sceneOriginY;
    bool any = false;
    for (const GridLayer& grid : ctx.layers.grids) {
        if (grid.width <= 0 || grid.height <= 0 || !(grid.cellSize > 0)) continue;
        any = true;
        if (grid.xll <= px && px <= grid.xll + grid.width * grid.cellSize && grid.yll <= py &&
            py <= grid.yll + grid.height * grid.cellSize)
            return false;
    }
    return any;
}

WindowSquare windowForView(const ViewerContext& ctx) {
    WindowSquare square = windowAroundCamera(ctx);
    const Extent extent = gridsExtent(ctx);
    if (!extent.valid || !cameraBesideGrids(ctx)) return square;
    const double px = ctx.camera.x + ctx.sceneOriginX, py = ctx.camera.y + ctx.sceneOriginY;
    constexpr double degree = 3.14159265358979323846 / 180;
    // Heading is measured clockwise from north: heading 0 gives a = 90 degrees, so dx 0 and dy 1
    // (north); heading 90 gives east. (dx, dy, dz) is a unit vector, and a negative pitch makes dz
    // negative, looking down.
    const double a = 90 * degree - ctx.camera.heading * degree, p = ctx.camera.pitch * degree;
    const double dx = std::cos(a) * std::cos(p), dy = std::sin(a) * std::cos(p), dz = std::sin(p);
    double x = px, y = py;
    const double drop = ctx.camera.z - middleTerrain(ctx);
    if (dz < 0 && drop > 0 && std::isfinite(drop)) {
        // t is the length along the view line needed to fall by drop. For z 1000, middle height
        // 200 and pitch -45, t = 800 / 0.707 ≈ 1131, which moves the point 800 units horizontally.
        const double t = drop / -dz;
        x += t * dx;
        y += t * dy;
    }
    // Clamped to the extent of the grids' cell centres, so the window centre lies over data even
    // when the view line lands far away.
    x = std::clamp(x, extent.minX, extent.maxX);
    y = std::clamp(y, extent.minY, extent.maxY);
    // std::clamp passes NaN through unchanged, so a non-finite camera position falls back to the
    // square around the camera.
    if (!std::isfinite(x) || !std::isfinite(y)) return square;
    square.x0 = x - square.side * 0.5;
    square.y0 = y - square.side * 0.5;
    return square;
}

void recordWindowBuild(GeometryWindow& window, const std::optional<WindowSquare>& square,
                       const std::optional<WindowCentre>& centre) {
    // Either part may be absent, and that stored value is then left as it was.
    if (square) {
        window.originX = square->x0;
        window.originY = square->y0;
    }
    if (centre) {
        window.centreX = centre->x;
        window.centreY = centre->y;
    }
}

WindowSquare lastBuiltWindow(const ViewerContext& ctx) {
    WindowSquare square;
    square.x0 = ctx.window.originX;
    square.y0 = ctx.window.originY;
    // The side is recomputed from the current tileSize and baseCellSize, so it differs from the
    // built side if either has changed since the build.
    square.side = ctx.window.tileSize * ctx.window.baseCellSize;
    return square;
}
