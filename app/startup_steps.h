// Start-up steps that need no window: scene origin, camera, active layer.
#pragma once

// Smallest lower-left corner over grids, meshes, vector fields and vector
// layers with data; the first grid with cells also sets baseCellSize and
// baseGridIndex (0 and -1 when no grid has cells).
// Each grid without cells is named once on the console and left out.
void computeSceneOrigin();

// Camera x, y (and z when no position was given) from the "pos" values.
// Returns true when "pos" gave a position.
bool placeCamera(double startX, double startY);

// First grid, else first mesh, else first vector layer, else none.
void chooseActiveLayer();
