// One level-of-detail tile's surface in GL buffers of its own, so that a view
// changing a few tiles uploads only those, and a tile drawn again later (flying
// back) costs nothing. Built in render/lod_tile_buffers.*, kept in the tile
// geometry cache (geometry/lod_tile_geometry_cache.*), drawn by the frame in
// the grid's place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/gl_object.h"

struct LodTileBuffers {
    GLBuffer vertices, colors, normals;
    GLBuffer rampCoordinates;  // empty without per-pixel ramp colour
    GLBuffer triangleIndices, quadIndices;
    int32_t vertexCount = 0, triangleIndexCount = 0, quadIndexCount = 0;
    // The surface's indices come first, the skirts' after them.
    int32_t surfaceTriangleIndexCount = 0, surfaceQuadIndexCount = 0;
    float maxZ = -1.0f;    // as GridGeometry::maxZ (at least 0)
    float topZ = -1e30f;   // the highest vertex, for the near plane of stacked scenes
    size_t bytes = 0;      // what the buffers hold
};
