// Mesh geometry: every triangle gets three vertices of its own and one face
// normal, so it is shaded flat.
#include "geometry/mesh_geometry.h"
#include "geometry/colour_ramp.h"
#include "model/alloc_report.h"
#include "model/messages.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// A corner is invalid when it is negative or past the node count. The counting pass and the
// building pass apply the same test, so they agree.
bool validCorners(const MeshTriangle& t, size_t nodeCount) {
    for (int32_t n : t.n)
        if (n < 0 || static_cast<size_t>(n) >= nodeCount) return false;
    return true;
}

// Upward unit normal. Differences are taken in double from the absolute
// coordinates, so far-off meshes keep their precision.
void faceNormal(const MeshNode& n0, const MeshNode& n1, const MeshNode& n2, float out[3]) {
    // Each difference is taken in double and only then cast to float.
    const float ux = static_cast<float>(n1.x - n0.x), uy = static_cast<float>(n1.y - n0.y),
                uz = static_cast<float>(n1.z - n0.z);
    const float wx = static_cast<float>(n2.x - n0.x), wy = static_cast<float>(n2.y - n0.y),
                wz = static_cast<float>(n2.z - n0.z);
    float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0.0f) {
        // Collinear corners give no direction; such a triangle has no area to light anyway.
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 1.0f;
        return;
    }
    nx /= length;
    ny /= length;
    nz /= length;
    // Triangles listed clockwise would point down. Flipping makes every normal face up, with one
    // note per flipped triangle.
    if (nz < 0.0f) {
        emitMessage(MessageKind::Note, "negative z!\n");
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    out[0] = nx;
    out[1] = ny;
    out[2] = nz;
}

// Reports the failure and returns a geometry with failed set and no arrays filled.
MeshGeometry allocationFailure() {
    reportAllocationFailure(AllocatedKind::floats);
    MeshGeometry g;
    g.failed = true;
    return g;
}

}  // namespace

MeshGeometry computeMeshGeometry(const MeshLayer& mesh, double originX, double originY) {
    MeshGeometry g;
    const size_t nodeCount = mesh.nodes.size();
    size_t built = 0;
    // The first pass counts valid triangles, so the arrays are sized exactly once. The second pass
    // must skip exactly the same triangles, or t would run past the arrays.
    for (const MeshTriangle& t : mesh.triangles) built += validCorners(t, nodeCount) ? 1 : 0;
    const size_t skipped = mesh.triangles.size() - built;
    if (skipped > 0) {
        emitMessage(MessageKind::Problem, "mesh %s: %lld triangles with invalid corners skipped\n", mesh.name.c_str(),
                    static_cast<long long>(skipped));
    }
    // Three indices per triangle must stay within a GL draw count.
    if (built > static_cast<size_t>(INT32_MAX / 3)) return allocationFailure();
    const LayerStyle& style = mesh.style;
    const bool ramp = style.hasRamp && style.rampReady;
    try {
        // Nine floats per triangle: three vertices of three components each.
        g.positions.resize(9 * built);
        g.colors.resize(9 * built);
        g.normals.resize(9 * built);
        g.indices.resize(3 * built);
        if (ramp) g.rampCoordinates.resize(3 * built);
    } catch (const std::bad_alloc&) {
        return allocationFailure();
    }

    // t counts built triangles only, so vertex 3t+c stays dense when some triangles are skipped.
    size_t t = 0;
    for (const MeshTriangle& triangle : mesh.triangles) {
        if (!validCorners(triangle, nodeCount)) continue;
        const MeshNode* corner[3] = {&mesh.nodes[triangle.n[0]], &mesh.nodes[triangle.n[1]],
                                     &mesh.nodes[triangle.n[2]]};
        float normal[3];
        faceNormal(*corner[0], *corner[1], *corner[2], normal);
        for (int c = 0; c < 3; ++c) {
            const size_t v = 3 * t + c;
            float* p = &g.positions[3 * v];
            p[0] = static_cast<float>(corner[c]->x - originX);
            p[1] = static_cast<float>(corner[c]->y - originY);
            // Only x and y are moved to the origin; z stays absolute.
            p[2] = static_cast<float>(corner[c]->z);
            Color colour = mesh.color;
            if (ramp) {
                // Colour is taken per vertex from each corner's own elevation, so a ramped
                // triangle shades between its corners.
                const Rgb shade = rampColour(style.ramp, corner[c]->z, style.min, style.max);
                colour = {shade.r / 255.0f, shade.g / 255.0f, shade.b / 255.0f};
                g.rampCoordinates[v] = static_cast<float>(rampCoordinate(corner[c]->z, style.min, style.max));
            }
            for (int i = 0; i < 3; ++i) {
                g.colors[3 * v + i] = colour[i];
                g.normals[3 * v + i] = normal[i];
            }
            // Every vertex is used once, so each index equals its vertex number.
            g.indices[v] = static_cast<uint32_t>(v);
        }
        ++t;
    }
    // built was checked against INT32_MAX/3 above, so the cast fits.
    g.triangleCount = static_cast<int32_t>(built);
    return g;
}
