#include "geometry/mesh_probe.h"

#include <cmath>
#include <limits>

MeshPointPlace placeInMesh(const MeshResult& mesh, double x, double y) {
    MeshPointPlace place;
    const size_t nodes = mesh.nodeX.size();
    const size_t triangles = static_cast<size_t>(meshTriangleCount(mesh));
    for (size_t t = 0; t < triangles; ++t) {
        const std::array<int32_t, 3> corner = meshTriangle(mesh, static_cast<int64_t>(t));
        if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0 || size_t(corner[0]) >= nodes ||
            size_t(corner[1]) >= nodes || size_t(corner[2]) >= nodes)
            continue;
        // Differences from the first corner keep far-off meshes exact.
        const double x0 = mesh.nodeX[corner[0]], y0 = mesh.nodeY[corner[0]];
        const double ax = mesh.nodeX[corner[1]] - x0, ay = mesh.nodeY[corner[1]] - y0;
        const double bx = mesh.nodeX[corner[2]] - x0, by = mesh.nodeY[corner[2]] - y0;
        const double px = x - x0, py = y - y0;
        const double area = ax * by - ay * bx;
        if (area == 0 || !std::isfinite(area)) continue;
        const double w1 = (px * by - py * bx) / area, w2 = (ax * py - ay * px) / area, w0 = 1 - w1 - w2;
        // A point on an edge may come out a rounding error outside both triangles.
        const double slack = -1e-12;
        if (w0 < slack || w1 < slack || w2 < slack) continue;
        place.inside = true;
        place.triangle = static_cast<int64_t>(t);
        place.weight[0] = w0;
        place.weight[1] = w1;
        place.weight[2] = w2;
        return place;
    }
    return place;
}

double meshValueAt(const MeshResult& mesh, const MeshPointPlace& place, MeshLocation location,
                   const std::vector<float>& values) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!place.inside) return nan;
    if (location == MeshLocation::Face) {
        const size_t face = static_cast<size_t>(meshTriangleFace(mesh, place.triangle));
        return face < values.size() ? values[face] : nan;
    }
    const std::array<int32_t, 3> corner = meshTriangle(mesh, place.triangle);
    double value = 0;
    for (int c = 0; c < 3; ++c) {
        const size_t node = static_cast<size_t>(corner[c]);
        if (node >= values.size()) return nan;
        // A corner of weight 0 (the point on the opposite edge) still needs
        // its value: without it the face has no value to interpolate.
        value += place.weight[c] * values[node];
    }
    return value;
}
