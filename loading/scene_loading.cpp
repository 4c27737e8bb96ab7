#include "loading/scene_loading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "loading/lod_stacked_grid.h"
#include "loading/vector_field_series.h"
#include "model/file_checks.h"
#include "readers/camera_path_file.h"
#include "model/no_data.h"
#include "readers/gdal_cache_bound.h"
#include "readers/mesh_reader.h"
#include "readers/raster_overviews.h"
#include "model/mesh_result_layer.h"
#include "readers/mesh_result_source.h"
#include "readers/raster_reader.h"
#include "readers/raster_tiles.h"
#include "readers/vector_reader.h"
#include "model/messages.h"

// A grid drawn through the tile tree keeps only its placement: its values are
// read from the file as views, probes and stacking need them.
static void openLodGrid(GridLayer& grid, const LodSettings& lod) {
    emitMessage(MessageKind::Note, "%s\n", grid.path.c_str());
    OverviewRequest overviews;
    overviews.progress = lod.overviewProgress;
    overviews.progressArg = lod.overviewProgressArg;
    prepareOverviews(grid.path, overviews);
    prepareCoarseCopy(grid.path, overviews);
    TiledRaster raster;
    if (!openTiledRaster(grid.path, raster)) return;
    if (raster.layout.width > INT32_MAX || raster.layout.height > INT32_MAX) {
        emitMessage(MessageKind::Problem, "raster %s is too large: %lld x %lld cells\n", grid.path.c_str(),
                    static_cast<long long>(raster.layout.width), static_cast<long long>(raster.layout.height));
        return;
    }
    grid.width = static_cast<int32_t>(raster.layout.width);
    grid.height = static_cast<int32_t>(raster.layout.height);
    grid.cellSize = raster.layout.cellSize;
    grid.xll = raster.layout.xll;
    grid.yll = raster.layout.yll;
    grid.noData = std::numeric_limits<double>::quiet_NaN();  // tiles carry NaN where the file has no value
}

static void loadGrid(GridLayer grid, SceneLayers& layers, const LodSettings& lod) {
    if (refuseSpecialFile(grid.path)) return;
    if (!fileExists(grid.path)) {
        emitMessage(MessageKind::Problem, "file %s does not exist\n", grid.path.c_str());
        return;
    }
    if (grid.lod)
        openLodGrid(grid, lod);
    else if ((lod.enabled && grid.add ? openStackedOnLod(grid, layers) : StackedOpen::inWindow) == StackedOpen::inWindow)
        readGridRaster(grid);
    layers.grids.push_back(std::move(grid));
}

// The result's mesh as the layer's nodes (at the bed; 0 where there is none)
// and triangles, and its first step; a file that cannot be opened or read
// leaves the layer out.
static void loadMeshResult(MeshLayer mesh, SceneLayers& layers) {
    MeshResultSource& source = *mesh.result;
    source.arrows = mesh.style.arrowScale > 0;
    if (!openMeshResultSource(source)) {  // and its first step
        ++layers.meshResultsLeftOut;
        return;
    }
    const MeshResult& result = source.mesh;
    const size_t count = result.nodeX.size();
    mesh.nodes.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const float z = k < source.shown.bed.size() ? source.shown.bed[k] : NAN;
        mesh.nodes[k] = {result.nodeX[k], result.nodeY[k], std::isnan(z) ? 0.0 : static_cast<double>(z), 0};
    }
    // Listed anticlockwise, whichever way the file lists its faces: the
    // mesh geometry takes a clockwise triangle for a fault worth a line.
    mesh.triangles.resize(static_cast<size_t>(meshTriangleCount(result)));
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        const std::array<int32_t, 3> n = meshTriangle(result, static_cast<int64_t>(t));
        const double turn = (result.nodeX[n[1]] - result.nodeX[n[0]]) * (result.nodeY[n[2]] - result.nodeY[n[0]]) -
                            (result.nodeY[n[1]] - result.nodeY[n[0]]) * (result.nodeX[n[2]] - result.nodeX[n[0]]);
        mesh.triangles[t] = MeshTriangle{{n[0], turn < 0 ? n[2] : n[1], turn < 0 ? n[1] : n[2]}};
    }
    // A node without a place (its faces are not drawn) takes no part in the extent.
    mesh.minX = mesh.minY = INFINITY;
    mesh.maxX = mesh.maxY = -INFINITY;
    for (size_t k = 0; k < count; ++k) {
        if (!std::isfinite(result.nodeX[k]) || !std::isfinite(result.nodeY[k])) continue;
        mesh.minX = std::min(mesh.minX, result.nodeX[k]);
        mesh.maxX = std::max(mesh.maxX, result.nodeX[k]);
        mesh.minY = std::min(mesh.minY, result.nodeY[k]);
        mesh.maxY = std::max(mesh.maxY, result.nodeY[k]);
    }
    if (!(mesh.minX <= mesh.maxX)) mesh.minX = mesh.maxX = mesh.minY = mesh.maxY = 0;
    layers.meshes.push_back(std::move(mesh));
}

static void loadMeshEntry(MeshLayer mesh, SceneLayers& layers) {
    if (mesh.result) return loadMeshResult(std::move(mesh), layers);
    if (refuseSpecialFile(mesh.basePath + ".node") || !fileExists(mesh.basePath + ".node")) return;
    loadMesh(mesh);
    layers.meshes.push_back(std::move(mesh));
}

static bool loadVector(VectorLayer layer, SceneLayers& layers) {
    if (refuseSpecialFile(layer.path) || !fileExists(layer.path)) return true;
    if (!readVectorFile(layer.path, layer)) return false;
    layers.vectors.push_back(std::move(layer));
    return true;
}

// A file whose no-data value is NaN marks its empty cells with NaN, which no
// layer ever draws: its no-data value cannot clash with another file's.
static bool compatibleNoData(double a, double b) {
    return sameNoData(a, b) || std::isnan(a) || std::isnan(b);
}

static std::string numberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// What differs between a raster of a vector field and its u raster, as
// "cell size 20, not 10; ..."; empty when they match.
static std::string placeDifference(const RasterPlacement& a, const RasterPlacement& u) {
    std::string text;
    auto add = [&text](const std::string& what) { text += (text.empty() ? "" : "; ") + what; };
    if (a.width != u.width || a.height != u.height)
        add("size " + std::to_string(a.width) + " x " + std::to_string(a.height) + " cells, not " +
            std::to_string(u.width) + " x " + std::to_string(u.height));
    if (a.cellSize != u.cellSize) add("cell size " + numberText(a.cellSize) + ", not " + numberText(u.cellSize));
    if (a.xll != u.xll || a.yll != u.yll)
        add("lower-left cell centre " + numberText(a.xll) + " " + numberText(a.yll) + ", not " +
            numberText(u.xll) + " " + numberText(u.yll));
    if (!compatibleNoData(a.noData, u.noData))
        add("no-data value " + numberText(a.noData) + ", not " + numberText(u.noData));
    return text;
}

// The second line of a refused vector field: which raster differs from the
// u raster, and in what.
static void reportDifference(const VectorFieldLayer& field, const RasterPlacement& u, const RasterPlacement& v,
                             const RasterPlacement& base) {
    const bool vDiffers = !placeDifference(v, u).empty();
    const std::string& file = vDiffers ? field.vFile : field.baseFile;
    const RasterPlacement& place = vDiffers ? v : base;
    if (u.width == 0 || place.width == 0)
        emitMessage(MessageKind::Problem, "vector field: %s holds no cells\n", (u.width == 0 ? field.uFile : file).c_str());
    else
        emitMessage(MessageKind::Problem, "vector field: %s against %s: %s\n", file.c_str(), field.uFile.c_str(),
                    placeDifference(place, u).c_str());
}

static void loadVectorField(VectorFieldLayer field, SceneLayers& layers) {
    if (refuseSpecialFile(field.uFile) || refuseSpecialFile(field.vFile) || refuseSpecialFile(field.baseFile))
        return;
    if (!fileExists(field.uFile) || !fileExists(field.vFile) || !fileExists(field.baseFile)) {
        emitMessage(MessageKind::Problem, "file missing file(s) for vector field\n");
        return;
    }
    RasterPlacement u, v, base;  // all 0 for a raster that cannot be read
    readGridRaster(field.uFile, field.uValues, u);
    readGridRaster(field.vFile, field.vValues, v);
    readGridRaster(field.baseFile, field.baseValues, base);
    if (!placeDifference(v, u).empty() || !placeDifference(base, u).empty()) {
        emitMessage(MessageKind::Problem, "incompatible grids in vectorfield!\n");
        reportDifference(field, u, v, base);
        return;
    }
    RasterPlacement placement = u;
    // One value marks the empty cells of u and v: a NaN one is implied anyway.
    placement.noData = std::isnan(u.noData) ? v.noData : u.noData;
    setPlacement(field, placement);
    layers.vectorFields.push_back(std::move(field));
}

bool loadScene(SceneDescription& scene, ViewerContext& ctx) {
    SceneLayers& layers = ctx.layers;
    // --lod, when given, was set before and wins.
    if (scene.lodPixelError > 0 && !ctx.lod.enabled) ctx.lod.enabled = true, ctx.lod.maxPixelError = scene.lodPixelError;
    if (scene.lodMemoryBytes > 0 && !ctx.lod.memoryGiven) ctx.lod.memoryBytes = scene.lodMemoryBytes;
    boundGdalCache(ctx.lod);  // before any grid reads through it
    for (SceneLayerEntry& entry : scene.layers) {
        bool goOn = true;
        std::visit(
            [&layers, &goOn, &lod = ctx.lod](auto& record) {
                using Record = std::decay_t<decltype(record)>;
                if constexpr (std::is_same_v<Record, GridLayer>) {
                    GridLayer grid = std::move(record);
                    grid.lod = lod.enabled && !grid.add;
                    loadGrid(std::move(grid), layers, lod);
                }
                if constexpr (std::is_same_v<Record, MeshLayer>) loadMeshEntry(std::move(record), layers);
                if constexpr (std::is_same_v<Record, VectorLayer>) goOn = loadVector(std::move(record), layers);
                if constexpr (std::is_same_v<Record, VectorFieldLayer>)
                    if (record.uFolder.empty() || listFieldSeries(record)) loadVectorField(std::move(record), layers);
                if constexpr (std::is_same_v<Record, TifDirSource>) layers.tifDirs.push_back(std::move(record));
            },
            entry);
        if (!goOn) return false;
    }
    matchFieldSeries(layers);
    for (const std::string& folder : scene.outDirs) layers.outDirs.push_back(folder);
    layers.timeRule = scene.timeRule;
    if (!scene.cameraPathFile.empty()) {
        std::string error;
        if (!readCameraPathFile(scene.cameraPathFile, ctx.cameraPath, error))
            emitMessage(MessageKind::Problem, "%s\n", error.c_str());
    }
    ctx.camera.heading = scene.heading;
    ctx.camera.pitch = scene.pitch;
    ctx.window.tileSize = scene.tileSize;
    return true;
}
