/*
 * Derives the start-up values shared through the scene state from the loaded layers: the origin
 * all layers are drawn relative to, the base grid, the camera's start and the layer the keys act
 * on first. computeSceneOrigin has to run before placeCamera, because the camera is stored
 * relative to the origin it sets.
 */
#include "app/startup_steps.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "app/scene_state.h"

// Lowers the origin to this corner, if it is lower; since both coordinates start at DBL_MAX, the
// first corner taken always wins.
static void takeCorner(double x, double y) {
    sceneOriginX = std::min(sceneOriginX, x);
    sceneOriginY = std::min(sceneOriginY, y);
}

void computeSceneOrigin() {
    sceneOriginX = DBL_MAX;
    sceneOriginY = DBL_MAX;
    baseCellSize = 0;
    baseGridIndex = -1;
    // With no layer at all the origin stays at DBL_MAX.
    for (size_t i = 0; i < gridLayers.size(); ++i) {
        const GridLayer& grid = gridLayers[i];
        // A grid that could not be read keeps cell size 0 and corner (0, 0):
        // as the base it would shrink the window to nothing.
        if (!grid.values || grid.width <= 0 || grid.height <= 0) {
            std::printf("grid %s holds no cells: left out of the scene origin\n", grid.path.c_str());
            std::fflush(stdout);
            continue;
        }
        takeCorner(grid.xll, grid.yll);
        // Only the first grid with cells sets the base: with grid 0 unreadable and grids 1 and 2
        // read, baseGridIndex becomes 1.
        if (baseGridIndex == -1) {
            baseCellSize = grid.cellSize;
            baseGridIndex = static_cast<int>(i);
        }
    }
    for (const MeshLayer& mesh : meshLayers) takeCorner(mesh.minX, mesh.minY);
    for (const VectorFieldLayer& field : vectorFieldLayers) takeCorner(field.xll, field.yll);
    // A vector layer without vertices has no corner of its own.
    for (const VectorLayer& layer : vectorLayers)
        if (layer.vertexCount > 0) takeCorner(layer.minX, layer.minY);
}

bool placeCamera(double startX, double startY) {
    // -1 in either coordinate means no position was given; z is set only then, because a given
    // position leaves z to other code.
    if (startX == -1 || startY == -1) {
        cameraX = cameraY = cameraZ = 100;
        return false;
    }
    cameraX = startX - sceneOriginX;
    cameraY = startY - sceneOriginY;
    return true;
}

void chooseActiveLayer() {
    activeLayerKind = kindNone;
    activeLayerIndex = -1;
    // Each later line overrides the ones before it, so a grid wins over a mesh, and a mesh wins
    // over a vector layer.
    if (!vectorLayers.empty()) activeLayerKind = kindVector, activeLayerIndex = 0;
    if (!meshLayers.empty()) activeLayerKind = kindMesh, activeLayerIndex = 0;
    if (!gridLayers.empty()) activeLayerKind = kindGrid, activeLayerIndex = 0;
}
