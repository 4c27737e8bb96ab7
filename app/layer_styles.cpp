/*
 * Fixes colour-by-value styles for loaded layers and finds the scene's lowest height.
 * applySceneStyle walks the grids, vector fields, tif_dirs, meshes and vector layers. It sets
 * start modes, takes a value range for each ramp-styled layer from the layer's own data or from
 * its series, and passes it to resolveStyleRamp, which fixes min/max and the ramp table; failures
 * are reported one line each. It ends by copying exaggeration, furniture and light from the scene
 * into the view state. keepOwnValues keeps a separate copy of an add grid's values, and
 * lowestPoint scans every layer kind for the least finite height.
 */
#include "app/layer_styles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "app/lod_grid_reads.h"
#include "app/mesh_ranges.h"
#include "app/navigation.h"
#include "geometry/colour_ramp.h"
#include "geometry/light_direction.h"
#include "readers/colour_file.h"
#include "readers/series_listing.h"
#include "model/alloc_report.h"
#include "model/messages.h"

namespace {

std::string lineText(const LayerStyle& style) { return "scene line " + std::to_string(style.lineNumber) + ": "; }

void report(const std::string& message) {
    emitMessage(MessageKind::Problem, "%s\n", message.c_str());
}

size_t cellCount(const GridLayer& grid) {
    // A non-positive dimension gives zero cells. The product is taken in size_t, because 50000 ×
    // 50000 would overflow int.
    if (grid.width <= 0 || grid.height <= 0) return 0;
    return static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
}

ValueRange seriesRangeOf(const TifDirSource& source) {
    std::vector<std::string> names;
    std::string error;
    // Files are listed in natural order and joined to the folder. A listing failure is reported
    // and an invalid range is returned, so a Series ramp is then refused.
    if (!listSeriesFiles(source.folder, SeriesOrder::natural, names, error)) {
        report("series range: " + error);
        return {};
    }
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(source.folder + "/" + name);
    return seriesRange(paths);
}

}  // namespace

bool resolveStyleRamp(LayerStyle& style, const ValueRange& own, const ValueRange& series, std::string& message) {
    // rampReady is cleared first, so a failed or rampless call never leaves a stale ready flag.
    // With no ramp, the function returns false and message is left untouched.
    style.rampReady = false;
    if (!style.hasRamp) return false;
    // A Fixed range keeps min and max as written in the scene.
    if (style.range != StyleRange::Fixed) {
        const ValueRange& range = style.range == StyleRange::Auto ? own : series;
        if (!range.valid) {
            message = lineText(style) + "ramp " + (style.range == StyleRange::Auto ? "auto" : "series") +
                      ": no value to take the range from; the layer keeps its flat colour";
            // Each refusal also clears hasRamp, so later passes and the legend skip this layer.
            style.hasRamp = false;
            return false;
        }
        style.min = range.min;
        style.max = range.max;
    }
    // A ramp name takes precedence over a ramp file. A built-in ramp is copied as it is; only a
    // colour file is resolved against min and max.
    if (!style.rampName.empty()) {
        std::optional<ColourRamp> ramp = findBuiltInRamp(style.rampName);
        if (!ramp) {
            message = lineText(style) + "unknown ramp '" + style.rampName + "'";
            style.hasRamp = false;
            return false;
        }
        style.ramp = *ramp;
    } else {
        ColourFileResult file = readColourFile(style.rampFile);
        if (!file.table) {
            message = lineText(style) + file.error + "; the layer keeps its flat colour";
            style.hasRamp = false;
            return false;
        }
        style.ramp = resolveColourTable(*file.table, style.min, style.max);
    }
    style.rampReady = true;
    return true;
}

void keepOwnValues(GridLayer& grid) {
    // The old copy is dropped first, so a grid that no longer qualifies holds no stale
    // colourValues.
    grid.colourValues.reset();
    if (!grid.add || !grid.style.hasRamp || !grid.values) return;
    const size_t count = cellCount(grid);
    try {
        grid.colourValues = FloatArray(new float[count]);
    } catch (const std::bad_alloc&) {
        // When the allocation fails, the failure is reported and colourValues stays empty.
        reportAllocationFailure(AllocatedKind::floats);
        return;
    }
    std::memcpy(grid.colourValues.get(), grid.values.get(), count * sizeof(float));
}

void applySceneStyle(const SceneDescription& scene, ViewerContext& ctx) {
    SceneLayers& layers = ctx.layers;
    std::string message;
    const ValueRange none;
    for (GridLayer& grid : layers.grids) {
        if (grid.style.startMode >= 0) setGridMode(grid, grid.style.startMode);
        if (!grid.style.hasRamp) continue;
        // The own range comes from in-memory values, skipping no-data; otherwise from the file for
        // a lod grid or one stacked on lod; otherwise it is invalid. The series range is always
        // none for a grid, so a Series ramp on a grid is refused.
        const ValueRange own = grid.values      ? layerRange(grid.values.get(), cellCount(grid), grid.noData)
                               : valuesInFile(grid) || grid.stackedOnLod ? lodGridRange(grid)
                                                    : ValueRange{};
        if (!resolveStyleRamp(grid.style, own, none, message)) report(message);
        keepOwnValues(grid);
    }
    for (VectorFieldLayer& field : layers.vectorFields) {
        if (!field.style.hasRamp) continue;
        ValueRange own;
        if (field.uValues && field.vValues && field.width > 0 && field.height > 0) {
            const size_t count = static_cast<size_t>(field.width) * static_cast<size_t>(field.height);
            // The speed hypot(u, v) is taken per cell, so u = 3 and v = 4 give 5. Cells where
            // either component is no-data, or where the speed is not finite, are skipped.
            for (size_t k = 0; k < count; ++k) {
                const double u = field.uValues[k], v = field.vValues[k];
                if (u == field.noData || v == field.noData) continue;
                const double speed = std::hypot(u, v);
                if (!std::isfinite(speed)) continue;
                ValueRange one{speed, speed, true};
                includeRange(own, one);
            }
        }
        if (!resolveStyleRamp(field.style, own, none, message)) report(message);
    }
    for (TifDirSource& source : layers.tifDirs) {
        if (!source.style.hasRamp) continue;
        // Auto ranges are taken per frame, from each file as it is shown.
        if (source.style.range == StyleRange::Auto) continue;
        // A Series range is read once over all the folder's files. A Fixed range passes none for
        // both ranges, and resolveStyleRamp does not read them in that case.
        const ValueRange series = source.style.range == StyleRange::Series ? seriesRangeOf(source) : none;
        if (!resolveStyleRamp(source.style, none, series, message)) report(message);
    }
    for (MeshLayer& mesh : layers.meshes) {
        if (mesh.style.startMode >= 0) setMeshMode(mesh, mesh.style.startMode);
        if (!mesh.style.hasRamp) continue;
        // A Series mesh takes its range from its steps, and any other range type takes it from the
        // mesh itself.
        const bool series = mesh.style.range == StyleRange::Series;
        if (!resolveStyleRamp(mesh.style, series ? none : meshOwnRange(mesh), series ? meshSeriesRange(mesh) : none,
                              message))
            report(message);
    }
    for (VectorLayer& layer : layers.vectors)
        if (layer.style.startMode >= 0) setVectorMode(layer, layer.style.startMode);

    ViewState& view = ctx.view;
    // These view fields are overwritten from the scene on each call.
    view.scaleLinesInImages = scene.styled;
    view.exaggeration = scene.exaggeration;
    view.furniture = scene.furniture;
    view.worldLight = scene.lightGiven;
    // Without a scene light, lightX/Y/Z keep their earlier values and worldLight is false.
    if (scene.lightGiven) {
        const Vector3 light = lightDirection(scene.lightAzimuth, scene.lightAltitude);
        view.lightX = light.x;
        view.lightY = light.y;
        view.lightZ = light.z;
    }
}

double lowestPoint(const SceneLayers& layers) {
    // The scan starts at infinity, so any finite height lowers it. Grids with neither in-memory
    // nor file values are skipped, and non-finite z values are ignored.
    double lowest = INFINITY;
    for (const GridLayer& grid : layers.grids) {
        if (!grid.values && !valuesInFile(grid)) continue;
        const ValueRange range =
            grid.values ? layerRange(grid.values.get(), cellCount(grid), grid.noData) : lodGridRange(grid);
        if (range.valid) lowest = std::min(lowest, range.min);
    }
    for (const MeshLayer& mesh : layers.meshes)
        for (const MeshNode& node : mesh.nodes)
            if (std::isfinite(node.z)) lowest = std::min(lowest, node.z);
    for (const VectorLayer& layer : layers.vectors) {
        for (const Point3& p : layer.points)
            if (std::isfinite(p.z)) lowest = std::min(lowest, p.z);
        for (const std::vector<Point3>& line : layer.lines)
            for (const Point3& p : line)
                if (std::isfinite(p.z)) lowest = std::min(lowest, p.z);
    }
    // A scene with no finite height at all, such as one holding only empty vector layers, gives 0.
    return std::isfinite(lowest) ? lowest : 0.0;
}
