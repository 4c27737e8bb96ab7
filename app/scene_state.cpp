/*
 * Defines the viewer-wide globals declared in app/scene_state.h with their start values, and
 * resetSceneState puts each one back to that same value. The initialisers here and the assignments
 * in resetSceneState must stay in step. A global whose start value changes in one place but not
 * the other leaves a reset program different from a freshly started one.
 */
#include "app/scene_state.h"

#include <cfloat>

std::vector<GridLayer> gridLayers;
std::vector<MeshLayer> meshLayers;
std::vector<VectorLayer> vectorLayers;
std::vector<VectorFieldLayer> vectorFieldLayers;
std::vector<TifDirSource> tifDirSources;
std::vector<std::string> outDirs;

double sceneOriginX = DBL_MAX, sceneOriginY = DBL_MAX;
double cameraX = 0, cameraY = 0, cameraZ = 0;
double heading = 0, pitch = 0;
double moveStep = 5.0;
float lookVector[3] = {-100, 100, -100};
float lightPosition[4] = {0, 0, 0, 0};
int windowWidth = 1000, windowHeight = 1000;
int tileSize = 1000;
double baseCellSize = 0;
int baseGridIndex = -1;
double tileOriginX = 0, tileOriginY = 0;
double tileCentreX = 0, tileCentreY = 0;
int activeLayerKind = kindNone, activeLayerIndex = -1;
bool blackBackground = true;
bool smoothShading = false;
bool capturing = false;
int dragging = 0;
int mouseButtons = 0;
int lastMouseX = 0, lastMouseY = 0;
int screenshotCounter = 0;
unsigned int lightingProgram = 0;

// Empties the six layer, source and directory lists and returns each scalar and array to its
// initialiser above. lookVector is assigned element by element because a C array cannot be
// assigned whole.
void resetSceneState() {
    gridLayers.clear();
    meshLayers.clear();
    vectorLayers.clear();
    vectorFieldLayers.clear();
    tifDirSources.clear();
    outDirs.clear();
    sceneOriginX = sceneOriginY = DBL_MAX;
    cameraX = cameraY = cameraZ = 0;
    heading = pitch = 0;
    moveStep = 5.0;
    lookVector[0] = -100; lookVector[1] = 100; lookVector[2] = -100;
    // All four components go back to 0, matching the brace initialiser.
    for (float& v : lightPosition) v = 0;
    windowWidth = windowHeight = 1000;
    tileSize = 1000;
    baseCellSize = 0;
    baseGridIndex = -1;
    tileOriginX = tileOriginY = 0;
    tileCentreX = tileCentreY = 0;
    activeLayerKind = kindNone;
    activeLayerIndex = -1;
    blackBackground = true;
    smoothShading = false;
    capturing = false;
    dragging = 0;
    mouseButtons = 0;
    lastMouseX = lastMouseY = 0;
    screenshotCounter = 0;
    lightingProgram = 0;
}
