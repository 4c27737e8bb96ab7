// Picking on terrain drawn through the tile tree: the surface as drawn, from
// the tiles of the last build.
#pragma once

#include "geometry/lod_terrain.h"
#include "geometry/ray_pick.h"

// The nearest point at t >= 0 where the ray meets a triangle of the drawn
// tiles (either face). originX/Y are subtracted from the raster's placement,
// so the ray shares the caller's coordinates.
SurfaceHit pickLodTerrain(const Ray& ray, LodTerrain& terrain, double originX, double originY);

// The height of the drawn tiles' surface at (x, y), in the coordinates
// pickLodTerrain's rays take; a point beside the raster takes its nearest
// point on the raster. False where the tile drawn there has no value.
bool lodGroundHeight(LodTerrain& terrain, double x, double y, double originX, double originY, double& z);
