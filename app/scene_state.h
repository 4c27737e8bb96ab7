// The scene and view state shared by every part of the viewer.
#pragma once

#include <string>
#include <vector>

#include "app/layers.h"

enum LayerKind : int { kindNone = -1, kindGrid = 0, kindMesh = 1, kindVector = 2 };

extern std::vector<GridLayer> gridLayers;
extern std::vector<MeshLayer> meshLayers;
extern std::vector<VectorLayer> vectorLayers;
extern std::vector<VectorFieldLayer> vectorFieldLayers;
extern std::vector<TifDirSource> tifDirSources;
extern std::vector<std::string> outDirs;

extern double sceneOriginX, sceneOriginY;  // absolute; vertices and camera x, y are relative to it
extern double cameraX, cameraY;            // relative to the scene origin
extern double cameraZ;                     // absolute
extern double heading, pitch;              // degrees
extern double moveStep;
extern float lookVector[3];
extern float lightPosition[4];
extern int windowWidth, windowHeight;
extern int tileSize;
extern double baseCellSize;
extern int baseGridIndex;
extern double tileOriginX, tileOriginY;
extern double tileCentreX, tileCentreY;
extern int activeLayerKind, activeLayerIndex;
extern bool blackBackground;
extern bool smoothShading;
extern bool capturing;
extern int dragging;
extern int mouseButtons;
extern int lastMouseX, lastMouseY;
extern int screenshotCounter;
extern unsigned int lightingProgram;

// Puts every global back to its value at program start (used by tests).
void resetSceneState();
