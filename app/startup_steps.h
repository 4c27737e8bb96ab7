// Start-up steps that need no window: scene origin, camera, active layer.
#pragma once

// Smallest lower-left corner over grids, meshes, vector fields and vector
// layers with data; the first grid also sets baseCellSize and baseGridIndex.
void computeSceneOrigin();

// Camera x, y (and z when no position was given) from the "pos" values.
// Returns true when "pos" gave a position.
bool placeCamera(double startX, double startY);

// First grid, else first mesh, else first vector layer, else none.
void chooseActiveLayer();
