#include "loading/scene_loading.h"

#include <cstdio>
#include <type_traits>
#include <utility>

#include "model/file_checks.h"
#include "model/no_data.h"
#include "readers/mesh_reader.h"
#include "readers/raster_reader.h"
#include "readers/vector_reader.h"

static void loadGrid(GridLayer grid, SceneLayers& layers) {
    if (refuseSpecialFile(grid.path)) return;
    if (!fileExists(grid.path)) {
        std::printf("file %s does not exist\n", grid.path.c_str());
        return;
    }
    readGridRaster(grid.path, grid.values, grid.width, grid.height, grid.cellSize, grid.xll, grid.yll,
                   grid.noData);
    layers.grids.push_back(std::move(grid));
}

static void loadMeshEntry(MeshLayer mesh, SceneLayers& layers) {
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

// Placement of one raster of a vector field; all 0 when it cannot be read.
struct RasterPlace {
    int32_t width = 0, height = 0;
    double cellSize = 0, xll = 0, yll = 0, noData = 0;
};

static bool samePlace(const RasterPlace& a, const RasterPlace& b) {
    return a.width == b.width && a.height == b.height && a.cellSize == b.cellSize && a.xll == b.xll &&
           a.yll == b.yll && sameNoData(a.noData, b.noData);
}

static void loadVectorField(VectorFieldLayer field, SceneLayers& layers) {
    if (refuseSpecialFile(field.uFile) || refuseSpecialFile(field.vFile) || refuseSpecialFile(field.baseFile))
        return;
    if (!fileExists(field.uFile) || !fileExists(field.vFile) || !fileExists(field.baseFile)) {
        std::printf("file missing file(s) for vector field\n");
        return;
    }
    RasterPlace u, v, base;
    readGridRaster(field.uFile, field.uValues, u.width, u.height, u.cellSize, u.xll, u.yll, u.noData);
    readGridRaster(field.vFile, field.vValues, v.width, v.height, v.cellSize, v.xll, v.yll, v.noData);
    readGridRaster(field.baseFile, field.baseValues, base.width, base.height, base.cellSize, base.xll,
                   base.yll, base.noData);
    if (!samePlace(v, u) || !samePlace(base, u)) {
        std::printf("incompatible grids in vectorfield!\n");
        return;
    }
    field.height = u.height;
    field.width = u.width;
    field.xll = u.xll;
    field.yll = u.yll;
    field.cellSize = u.cellSize;
    field.noData = u.noData;
    layers.vectorFields.push_back(std::move(field));
}

bool loadScene(const SceneDescription& scene, ViewerContext& ctx) {
    SceneLayers& layers = ctx.layers;
    for (const SceneLayerEntry& entry : scene.layers) {
        bool goOn = true;
        std::visit(
            [&layers, &goOn](const auto& record) {
                using Record = std::decay_t<decltype(record)>;
                if constexpr (std::is_same_v<Record, GridLayer>) loadGrid(record, layers);
                if constexpr (std::is_same_v<Record, MeshLayer>) loadMeshEntry(record, layers);
                if constexpr (std::is_same_v<Record, VectorLayer>) goOn = loadVector(record, layers);
                if constexpr (std::is_same_v<Record, VectorFieldLayer>) loadVectorField(record, layers);
                if constexpr (std::is_same_v<Record, TifDirSource>) layers.tifDirs.push_back(record);
            },
            entry);
        if (!goOn) return false;
    }
    for (const std::string& folder : scene.outDirs) layers.outDirs.push_back(folder);
    ctx.camera.heading = scene.heading;
    ctx.camera.pitch = scene.pitch;
    ctx.window.tileSize = scene.tileSize;
    // --lod, when given, was set before and wins.
    if (scene.lodPixelError > 0 && !ctx.lod.enabled) ctx.lod.enabled = true, ctx.lod.maxPixelError = scene.lodPixelError;
    for (GridLayer& grid : layers.grids) grid.lod = ctx.lod.enabled && !grid.add;
    return true;
}
