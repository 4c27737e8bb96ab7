// Values of a mesh result at a map point: the triangle that holds the point,
// and the value there, linear over the triangle for node data and the face's
// own value for face data.
#pragma once

#include <vector>

#include "model/mesh_result.h"

// The triangle (an index as meshTriangle takes it) holding the absolute point and
// the point's weights of its three corners (they sum to 1); inside false when
// no triangle holds it. A point on a shared edge takes the first triangle.
struct MeshPointPlace {
    bool inside = false;
    int64_t triangle = -1;
    double weight[3] = {0, 0, 0};
};
MeshPointPlace placeInMesh(const MeshResult& mesh, double x, double y);

// The value at a placed point of values located as `location` says (one per
// node or face): the corners' values weighted, or the face's value. NaN when
// a value it needs is missing, or the point is outside.
double meshValueAt(const MeshResult& mesh, const MeshPointPlace& place, MeshLocation location,
                   const std::vector<float>& values);
