// Grid surface geometry inside a square window around the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "model/layers.h"

struct GridGeometry {
    bool empty = true;        // the window holds no node: nothing may change
    bool failed = false;      // arrays could not be allocated: nothing may change
    float maxZ = -1.0f;       // greatest vertex z, at least 0; -1 when empty
    int32_t vertexCount = 0;
    std::vector<float> positions;  // 3 per vertex, relative to the origin
    std::vector<float> colors;
    std::vector<float> normals;
    std::vector<float> rampCoordinates;  // 1 per vertex (rampCoordinate), only with a ready ramp
    std::vector<uint32_t> rowLineIndices;     // only with lines
    std::vector<uint32_t> columnLineIndices;  // only with lines
    std::vector<int32_t> rowLineLengths;      // only with lines
    std::vector<int32_t> columnLineLengths;   // only with lines
    std::vector<uint32_t> triangleIndices;
    std::vector<uint32_t> quadIndices;
    // A level-of-detail tile's skirts follow its surface in both index lists:
    // the surface's counts (-1: no skirts, every index is the surface's).
    int64_t surfaceTriangleIndices = -1, surfaceQuadIndices = -1;
    double centreX = 0, centreY = 0;  // absolute centre of the window
};

// Raster columns i0 .. i1-1 and rows j0 .. j1-1 whose nodes lie in the window;
// empty when i1 <= i0 or j1 <= j0. Safe for NaN, infinite or huge inputs.
struct GridWindow {
    int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
};

GridWindow gridWindow(int32_t width, int32_t height, double xll, double yll, double cellSize,
                      double x0, double y0, double extentX, double extentY);

// Bytes a window of nx x ny raster cells takes while it is built and handed
// to GL (every cell counted valid): the arrays built for the index sets asked
// for, and the driver's copy of those it is given.
int64_t gridWindowBytes(int64_t nx, int64_t ny, bool buildLines, bool buildTriangles, bool buildQuads);

// What one window may take of the memory available: half of what is left
// after a reserve for the GL driver's own allocations while it draws, so
// that the frame, the next window and the machine's other work keep room.
constexpr int64_t kDriverReserveBytes = int64_t{64} << 20;
int64_t gridWindowBudget(int64_t available);

// Pure computing step: no GL. A layer whose style has a ready
// ramp gets per-vertex colours from it over the style's min and max, read
// from colourValues (an "add" grid's own values) or else from the heights,
// and the values' ramp coordinates; other layers get their flat colour.
// Ramp-coloured grids leave NaN cells out as they leave out no-data cells. A
// window whose gridWindowBytes exceed its gridWindowBudget is cut down around
// its centre to what fits (or left empty: failed), with one line "grid <path>
// window of ... needs N MB, only M MB to spare: built X x Y cells" (or ":
// left empty").
GridGeometry computeGridGeometry(const GridLayer& layer, double x0, double y0, double extentX,
                                 double extentY, bool buildLines, bool buildTriangles,
                                 bool buildQuads, double originX, double originY);

