#include "app/startup_steps.h"

#include <algorithm>
#include <cfloat>

#include "app/scene_state.h"

static void takeCorner(double x, double y) {
    sceneOriginX = std::min(sceneOriginX, x);
    sceneOriginY = std::min(sceneOriginY, y);
}

void computeSceneOrigin() {
    sceneOriginX = DBL_MAX;
    sceneOriginY = DBL_MAX;
    for (size_t i = 0; i < gridLayers.size(); ++i) {
        takeCorner(gridLayers[i].xll, gridLayers[i].yll);
        if (i == 0) {
            baseCellSize = gridLayers[0].cellSize;
            baseGridIndex = 0;
        }
    }
    for (const MeshLayer& mesh : meshLayers) takeCorner(mesh.minX, mesh.minY);
    for (const VectorFieldLayer& field : vectorFieldLayers) takeCorner(field.xll, field.yll);
    // A vector layer without vertices has no corner of its own.
    for (const VectorLayer& layer : vectorLayers)
        if (layer.vertexCount > 0) takeCorner(layer.minX, layer.minY);
}

bool placeCamera(double startX, double startY) {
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
    if (!vectorLayers.empty()) activeLayerKind = kindVector, activeLayerIndex = 0;
    if (!meshLayers.empty()) activeLayerKind = kindMesh, activeLayerIndex = 0;
    if (!gridLayers.empty()) activeLayerKind = kindGrid, activeLayerIndex = 0;
}
