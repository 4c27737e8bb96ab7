/*
 * Computes a box around the scene's data, in drawn coordinates, and moves the camera so that box
 * fills the frame. dataViewBox takes the x-y rectangle from one of three sources: the wet extent
 * of mesh-result water layers, the wet extent of the first tif_dir series, or all grids, series
 * footprints and meshes. It then widens the z range with grid heights inside that rectangle and
 * with the wet top. fitViewToData passes the box, the camera's heading and pitch, and the screen
 * areas to keep clear to fitView. It then sets the camera, far plane and geometry window, and
 * holds the window for that camera position.
 */
#include "app/fit_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/lod_grid_reads.h"
#include "geometry/furniture_clearance.h"
#include "model/mesh_result_layer.h"
#include "model/scene_setup.h"
#include "readers/mesh_result_extent.h"
#include "readers/series_extent.h"
#include "readers/series_listing.h"
#include "readers/series_range.h"
#include "render/layer_upload.h"

namespace {

// The cell centres a grid's vertices stand on.
MapRect gridRect(const GridLayer& grid) {
    MapRect rect;
    rect.valid = true;
    rect.minX = grid.xll;
    rect.minY = grid.yll;
    // Vertices stand on cell centres: width 3, cell size 10 and xll 100 give 100..120.
    rect.maxX = grid.xll + (grid.width - 1) * grid.cellSize;
    rect.maxY = grid.yll + (grid.height - 1) * grid.cellSize;
    return rect;
}

bool holdsCells(const GridLayer& grid) {
    // A grid counts when its values are in memory or can be read from its file.
    return (grid.values || valuesInFile(grid)) && grid.width > 0 && grid.height > 0 && grid.cellSize > 0;
}

// The grid's heights over the cells inside rect (all of them for a grid
// whose values stay in its file).
ValueRange heightsInside(const GridLayer& grid, const MapRect& rect) {
    if (!grid.values) return lodGridRange(grid);
    const auto index = [&](double v, double origin, int count) {
        // This gives the nearest cell centre, clamped to the grid: with xll 100 and cell 10, x =
        // 104 maps to 0 and x = 106 to 1.
        return std::clamp(static_cast<long long>(std::floor((v - origin) / grid.cellSize + 0.5)), 0LL,
                          static_cast<long long>(count - 1));
    };
    const long long i0 = index(rect.minX, grid.xll, grid.width), i1 = index(rect.maxX, grid.xll, grid.width);
    const long long j0 = index(rect.minY, grid.yll, grid.height), j1 = index(rect.maxY, grid.yll, grid.height);
    ValueRange range;
    // Each row's cells i0..i1 are contiguous, so one layerRange call covers a row.
    for (long long j = j0; j <= j1; ++j)
        includeRange(range, layerRange(grid.values.get() + j * grid.width + i0, static_cast<size_t>(i1 - i0 + 1),
                                       grid.noData));
    return range;
}

// A mesh's nodes as drawn (a mesh_result's at its bed).
bool holdsNodes(const MeshLayer& mesh) { return !mesh.nodes.empty(); }

MapRect meshRect(const MeshLayer& mesh) { return MapRect{true, mesh.minX, mesh.minY, mesh.maxX, mesh.maxY}; }

ValueRange nodeHeights(const MeshLayer& mesh) {
    ValueRange range;
    for (const MeshNode& node : mesh.nodes)
        if (std::isfinite(node.z)) includeRange(range, ValueRange{node.z, node.z, true});
    return range;
}

// The water layers of a scene whose series are its mesh results.
std::vector<const MeshResultSource*> waterResults(const ViewerContext& ctx) {
    std::vector<const MeshResultSource*> sources;
    // A scene with a tif_dir returns no water sources, so a wet fit goes to the tif_dir branch.
    if (!ctx.layers.tifDirs.empty()) return sources;
    for (const MeshLayer& mesh : ctx.layers.meshes)
        if (mesh.result && mesh.result->drawing == MeshResultDrawing::Water) sources.push_back(mesh.result.get());
    return sources;
}

// fit=wet on mesh results: the nodes ever under water and the water's top.
bool meshWetBox(const std::vector<const MeshResultSource*>& sources, MapRect& rect, ValueRange& heights,
                std::string& error, std::vector<std::string>& skipped) {
    MeshWetExtent wet;
    for (const MeshResultSource* source : sources) meshWetExtent(*source, wet);
    skipped = wet.skipped;
    if (!wet.rect.valid) {
        char threshold[64];
        // With several sources, the message names only the first source's path and threshold.
        std::snprintf(threshold, sizeof threshold, "%g", sources.front()->threshold);
        error = "no node or face of " + sources.front()->path + " is ever deeper than its threshold " + threshold +
                ": nothing to fit";
        return false;
    }
    rect = wet.rect;
    heights = wet.heights;
    return true;
}

bool overlaps(const MapRect& a, const MapRect& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

std::vector<std::string> seriesNames(const ViewerContext& ctx) {
    std::vector<std::string> names;
    std::string ignored;
    if (!ctx.layers.tifDirs.empty())
        listSeriesFiles(ctx.layers.tifDirs[0].folder, SeriesOrder::natural, names, ignored);
    return names;
}

}  // namespace

bool dataViewBox(const ViewerContext& ctx, FitTarget target, ViewBox& box, std::string& error,
                 std::vector<std::string>& skipped) {
    MapRect rect;
    double wetTop = -INFINITY;
    bool stacked = false;
    ValueRange heights;
    const std::vector<const MeshResultSource*> water = waterResults(ctx);
    if (target == FitTarget::wet && !water.empty()) {
        if (!meshWetBox(water, rect, heights, error, skipped)) return false;
    } else if (target == FitTarget::wet) {
        if (ctx.layers.tifDirs.empty()) {
            error = "the scene has neither a tif_dir nor a water mesh_result for a fit to its wet cells";
            return false;
        }
        const TifDirSource& source = ctx.layers.tifDirs[0];
        WetExtent wet;
        if (!seriesWetExtent(source.folder, seriesNames(ctx), source.threshold, wet, error)) return false;
        skipped = wet.skipped;
        if (!wet.rect.valid) {
            char threshold[64];
            std::snprintf(threshold, sizeof threshold, "%g", source.threshold);
            error = "no cell of " + source.folder + " is ever above its threshold " + threshold + ": nothing to fit";
            return false;
        }
        rect = wet.rect;
        wetTop = wet.greatest;
        // For an "add" source the wet values are depths on the ground rather than levels.
        stacked = source.add;
    } else {
        for (const GridLayer& grid : ctx.layers.grids)
            if (holdsCells(grid)) includeRect(rect, gridRect(grid));
        if (!ctx.layers.tifDirs.empty())
            for (const std::string& name : seriesNames(ctx))
                includeRect(rect, rasterFootprint(ctx.layers.tifDirs[0].folder + "/" + name));
        for (const MeshLayer& mesh : ctx.layers.meshes)
            if (holdsNodes(mesh)) {
                includeRect(rect, meshRect(mesh));
                includeRange(heights, nodeHeights(mesh));
            }
        if (!rect.valid) {
            error = "the scene has no grid with cells nor mesh to fit the view to";
            return false;
        }
    }
    for (const GridLayer& grid : ctx.layers.grids)
        if (holdsCells(grid) && overlaps(gridRect(grid), rect)) includeRange(heights, heightsInside(grid, rect));
    if (std::isfinite(wetTop)) {
        // If stacked with ground heights 10..40 and wet top 3, the top is 43 and the range becomes
        // 10..43. If not stacked, the wet top is an absolute level.
        const double top = stacked && heights.valid ? heights.max + wetTop : wetTop;
        includeRange(heights, ValueRange{std::min(top, heights.valid ? heights.min : top), top, true});
    }
    // With no heights at all, the box is flat at 0.
    if (!heights.valid) heights = ValueRange{0, 0, true};
    const ViewState& view = ctx.view;
    const auto drawn = [&](double z) { return view.lowestZ + view.exaggeration * (z - view.lowestZ); };
    box.minX = rect.minX;
    box.maxX = rect.maxX;
    box.minY = rect.minY;
    box.maxY = rect.maxY;
    // Both drawn ends are ordered again, since a negative exaggeration would swap them.
    box.minZ = std::min(drawn(heights.min), drawn(heights.max));
    box.maxZ = std::max(drawn(heights.min), drawn(heights.max));
    return true;
}

bool fitViewToData(ViewerContext& ctx, FitTarget target, std::string& error, std::vector<std::string>& skipped) {
    ViewBox box;
    if (!dataViewBox(ctx, target, box, error, skipped)) return false;
    FitRequest request;
    request.box = box;
    request.heading = ctx.camera.heading;
    request.pitch = ctx.camera.pitch;
    request.width = ctx.view.windowWidth;
    request.height = ctx.view.windowHeight;
    for (const PixelBox& piece : furnitureClearance(ctx, request.width, request.height))
        request.keepClear.push_back(FrameRect{static_cast<double>(piece.left), static_cast<double>(piece.top),
                                              static_cast<double>(piece.left + piece.width),
                                              static_cast<double>(piece.top + piece.height)});
    const FittedView fitted = fitView(request);
    if (!fitted.ok) {
        // The message is chosen by the box: a box collapsed to one x-y point counts as a single
        // point, and any other failure is put down to the pitch.
        error = box.minX == box.maxX && box.minY == box.maxY
                    ? "the data to fit the view to is a single point"
                    : "a view straight up, or past straight up or down, cannot be fitted: give a pitch from -90 "
                      "up to below 90";
        return false;
    }
    Camera& camera = ctx.camera;
    camera.x = fitted.x - ctx.sceneOriginX;
    camera.y = fitted.y - ctx.sceneOriginY;
    camera.z = fitted.z;
    // The far plane is never closer than 10000, and otherwise 5% beyond the farthest fitted point.
    ctx.view.farPlane = std::max(10000.0, fitted.farthest * 1.05);

    // The window goes onto the data the camera sees when it stands beside
    // them: the window a camera placed at this pose gets at start.
    const WindowSquare square = windowForView(ctx);
    for (GridLayer& grid : ctx.layers.grids)
        if (holdsCells(grid) && buildGridGeometry(ctx, grid, square, true, true, true) >= 0)
            recordWindowBuild(ctx.window, square, std::nullopt);
    for (VectorFieldLayer& field : ctx.layers.vectorFields)
        if (buildVectorFieldGeometry(ctx, field, square) >= 0) recordWindowBuild(ctx.window, square, std::nullopt);
    // The build is recorded once more regardless, so the window is set even when no grid or field
    // was built.
    recordWindowBuild(ctx.window, square, std::nullopt);
    ctx.window.held = true;
    // The hold is keyed to the absolute camera position the window was built for.
    ctx.window.heldForX = camera.x + ctx.sceneOriginX;
    ctx.window.heldForY = camera.y + ctx.sceneOriginY;
    return true;
}

void fitViewByKey(ViewerContext& ctx) {
    std::string error;
    std::vector<std::string> skipped;
    // The key always fits the grids, never the wet cells.
    const bool fitted = fitViewToData(ctx, FitTarget::grids, error, skipped);
    for (const std::string& line : skipped) std::printf("view fit: skipped %s\n", line.c_str());
    if (!fitted) std::printf("view fit: %s\n", error.c_str());
    std::fflush(stdout);
}
