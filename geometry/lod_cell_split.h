// How a cell drawn on level-of-detail tiles becomes triangles and a quad: the
// grid's own split, shared by the terrain and the water on it so both meet.
#pragma once

#include <cstdint>

#include "geometry/grid_geometry.h"

// A cell of corners south-west, south-east, north-east, north-west (-1:
// none): three corners make one triangle, four two triangles and a quad.
inline void appendLodCell(GridGeometry& g, const int64_t around[4]) {
    uint32_t k[4];
    int corners = 0;
    for (int i = 0; i < 4; ++i)
        if (around[i] >= 0) k[corners++] = static_cast<uint32_t>(around[i]);
    if (corners == 3) g.triangleIndices.insert(g.triangleIndices.end(), {k[0], k[1], k[2]});
    if (corners != 4) return;
    g.triangleIndices.insert(g.triangleIndices.end(), {k[0], k[1], k[2], k[2], k[3], k[0]});
    g.quadIndices.insert(g.quadIndices.end(), {k[0], k[1], k[2], k[3]});
}
