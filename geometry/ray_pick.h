// Which drawn surface lies under a window pixel: a ray from the eye through
// the pixel, with the viewer's projection (60 degrees vertical field of view,
// aspect width / height, looking along heading and pitch with z up), met
// against grid cells and mesh triangles. Pure computing; coordinates are
// whatever the caller passes (the viewer uses scene-origin-relative ones).
#pragma once

#include <cstdint>

#include "model/layers.h"

struct Ray {
    double ox = 0, oy = 0, oz = 0;  // origin
    double dx = 0, dy = 0, dz = 0;  // direction, not normalised
};

// The ray from the eye at (x, y, z) through the centre of window pixel
// (px, py), py counted from the top row as windows report it. Heading is
// clockwise from +y, pitch positive upwards, both in degrees.
Ray pixelRay(double eyeX, double eyeY, double eyeZ, double headingDegrees, double pitchDegrees,
             int windowWidth, int windowHeight, int px, int py);

struct RayPoint {
    double x = 0, y = 0, z = 0;
};

// The ray parameter t at which the ray meets triangle a b c (from either
// face), or -1 where it misses the triangle's plane or its inside. A t below
// 0 lies behind the ray's origin.
double rayTriangleHit(const Ray& ray, RayPoint a, RayPoint b, RayPoint c);

struct SurfaceHit {
    bool hit = false;
    double t = 0;          // ray parameter: point = origin + t * direction
    double x = 0, y = 0, z = 0;
    int32_t column = -1, row = -1;  // the grid cell hit (grids only)
};

// The hit with its point (x, y, z) at its t on the ray; a miss as it is.
SurfaceHit withHitPoint(const Ray& ray, SurfaceHit hit);

// A grid's cell is taken as a column whose flat top lies at the cell's value
// over the square of side cellSize around the cell centre (the vertex the
// surface is drawn through). Only cells with a drawn value (not no-data, not
// NaN) in columns i0..i1-1 and rows j0..j1-1 count. Returns the first column
// the ray meets at t >= 0: where it crosses the top, or where it enters
// through a side below the top. originX/Y are subtracted from the grid's
// placement, so the ray shares the caller's coordinates.
SurfaceHit pickGridCell(const Ray& ray, const GridLayer& grid, int32_t i0, int32_t i1, int32_t j0,
                        int32_t j1, double originX, double originY);

// The nearest triangle of the mesh the ray meets at t >= 0, either face.
// Triangles with a corner number out of range are skipped.
SurfaceHit pickMeshTriangle(const Ray& ray, const MeshLayer& mesh, double originX, double originY);
