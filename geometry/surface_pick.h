// Which drawn surface a ray meets first: the grids as their cells stand in
// the last geometry window (or their drawn tiles under "lod"), grids in mode 0
// left out, and the drawn meshes. Shared by the probe and the scale bar.
#pragma once

#include "geometry/ray_pick.h"
#include "model/context.h"

// The nearest hit at t >= 0, in the ray's coordinates (the camera's: x, y
// relative to the scene origin, z absolute), heights as stored (exaggeration
// not applied).
SurfaceHit pickDrawnSurface(const ViewerContext& ctx, const Ray& ray);
