// Start-up steps that need no window: scene origin, camera, active layer, and
// the one rule that places the geometry window around the camera.
#pragma once

#include <optional>

#include "model/context.h"

// Smallest lower-left corner over grids, meshes, vector fields and vector
// layers with data; the first grid with cells also sets the window's
// baseCellSize and baseGridIndex (0 and -1 when no grid has cells). Each grid
// without cells is named once on the console and left out.
void computeSceneOrigin(ViewerContext& ctx);

// Where "pos" put the camera, if it did.
struct StartPosition {
    bool given = false;
    double x = 0, y = 0, z = 0;
};

// Camera x, y (and z when no position was given) from the start position.
// Returns true when a position was given.
bool placeCamera(ViewerContext& ctx, const StartPosition& start);

// First grid, else first mesh, else first vector layer, else none.
void chooseActiveLayer(ViewerContext& ctx);

// A square of tileSize x baseCellSize map units whose lower-left corner is the
// camera's absolute ground position minus half the side in x and in y.
struct WindowSquare {
    double x0 = 0, y0 = 0, side = 0;
};
WindowSquare windowAroundCamera(const ViewerContext& ctx);

// The window for a camera that stands beside the data, outside the extent of
// every grid, where a window around it would hold little or nothing of what
// it sees: centred on the point where the view's centre line comes down to
// the terrain's middle height, moved into the grids' extent (the camera's
// own ground position for a view that does not come down). The window around
// the camera for a camera over a grid, or when no grid holds cells. A fit and
// a camera placed at the fit's pose get the same window.
WindowSquare windowForView(const ViewerContext& ctx);

// The camera's ground position lies outside every grid's cells.
bool cameraBesideGrids(const ViewerContext& ctx);

// The absolute point a grid build centred its nodes on.
struct WindowCentre {
    double x = 0, y = 0;
};

// The one writer of the window's place. A build around `square` moves the
// origin to its lower-left corner; a grid build that held nodes moves the
// centre, against which the camera's distance asks for the next build.
void recordWindowBuild(GeometryWindow& window, const std::optional<WindowSquare>& square,
                       const std::optional<WindowCentre>& centre);

// The window most recently built: its stored origin and the current side.
WindowSquare lastBuiltWindow(const ViewerContext& ctx);
