/*
 * Builds the drawable pieces of a mesh result from its shown step. cornersOf decides whether a
 * triangle is drawn and gives its corner heights and values. computeMeshResultGeometry uses it in
 * a counting pass, then emits each drawn triangle with three vertices of its own and one upward
 * normal. meshResultDrawnRange gives the value range the drawing would show, for the ramp.
 * computeMeshResultArrows draws an arrow per face at the mean height of that face's drawn corners.
 * An allocation failure is reported and returned as a geometry with failed set.
 */
#include "geometry/mesh_result_geometry.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/colour_ramp.h"
#include "model/alloc_report.h"

namespace {

// What one triangle of the result shows, or nothing.
struct Corners {
    // z and value hold meaning only when drawn is true.
    bool drawn = false;
    double z[3] = {0, 0, 0};
    float value[3] = {0, 0, 0};
};

Corners cornersOf(const MeshResultSource& source, const MeshStepValues& step, size_t t) {
    Corners corners;
    const MeshResult& mesh = source.mesh;
    // The quantity's location decides whether values and depths are indexed by node or by face.
    // Bed heights are always per node.
    const bool onNodes = mesh.quantities[static_cast<size_t>(source.quantity)].location == MeshLocation::Node;
    const size_t face = static_cast<size_t>(meshTriangleFace(mesh, static_cast<int64_t>(t)));
    const std::array<int32_t, 3> triangle = meshTriangle(mesh, static_cast<int64_t>(t));
    const bool water = source.drawing == MeshResultDrawing::Water;
    for (int c = 0; c < 3; ++c) {
        const size_t node = static_cast<size_t>(triangle[c]);
        const size_t at = onNodes ? node : face;
        // Any index out of range leaves the whole triangle undrawn.
        if (at >= step.values.size() || node >= step.bed.size()) return corners;
        const float value = step.values[at];
        float bed = step.bed[node];
        // A NaN value at any corner hides the whole triangle.
        if (std::isnan(value)) return corners;
        if (std::isnan(bed)) {
            if (water) return corners;
            // In water drawing a missing bed hides the triangle instead.
            bed = 0;  // a file without a bed draws its values at 0
        }
        double z = bed;
        if (water) {
            // A missing depth counts as NaN, so it fails the threshold test below.
            const float depth = at < step.depth.size() ? step.depth[at] : NAN;
            // The test is strict, and NaN fails it. Example: with threshold 0.01, a depth of
            // exactly 0.01 is dry.
            if (!(depth > source.threshold)) return corners;
            z += depth;
        }
        corners.z[c] = z;
        corners.value[c] = value;
    }
    corners.drawn = true;
    return corners;
}

// Upward unit normal of three corners, whatever their winding (result files
// list their faces either way).
void upwardNormal(const double x[3], const double y[3], const double z[3], float out[3]) {
    const double ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
    const double wx = x[2] - x[0], wy = y[2] - y[0], wz = z[2] - z[0];
    // Cross product of the two edges from corner 0. Its sign is set below, so winding does not
    // matter.
    double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A zero or NaN length gives straight up.
    if (!(length > 0)) {
        out[0] = 0, out[1] = 0, out[2] = 1;
        return;
    }
    // A vertical face (nz == 0) keeps the sign as computed.
    const double sign = nz < 0 ? -1 : 1;
    out[0] = static_cast<float>(sign * nx / length);
    out[1] = static_cast<float>(sign * ny / length);
    out[2] = static_cast<float>(sign * nz / length);
}

}  // namespace

MeshGeometry computeMeshResultGeometry(const MeshLayer& layer, const MeshResultSource& source, double originX,
                                       double originY) {
    MeshGeometry g;
    const MeshResult& mesh = source.mesh;
    // A negative quantity gives an empty geometry that is not marked as failed.
    if (source.quantity < 0) return g;
    std::vector<uint8_t> drawn;
    size_t built = 0;
    try {
        const size_t triangles = static_cast<size_t>(meshTriangleCount(mesh));
        drawn.resize(triangles);
        for (size_t t = 0; t < triangles; ++t) {
            // The counting pass lets the arrays be reserved exactly. The second pass calls
            // cornersOf again rather than keeping corners for every triangle.
            drawn[t] = cornersOf(source, source.shown, t).drawn ? 1 : 0;
            built += drawn[t];
        }
        // Over this limit three indices per triangle would not fit an int32 count. It is reported
        // the same way as a failed allocation.
        if (built > static_cast<size_t>(INT32_MAX / 3)) throw std::bad_alloc();
        const bool ramp = layer.style.hasRamp && layer.style.rampReady;
        g.positions.reserve(9 * built);
        g.colors.reserve(9 * built);
        g.normals.reserve(9 * built);
        g.indices.reserve(3 * built);
        if (ramp) g.rampCoordinates.reserve(3 * built);
        const LayerStyle& style = layer.style;
        for (size_t t = 0; t < triangles; ++t) {
            if (!drawn[t]) continue;
            const Corners corners = cornersOf(source, source.shown, t);
            const std::array<int32_t, 3> triangle = meshTriangle(mesh, static_cast<int64_t>(t));
            double x[3], y[3];
            for (int c = 0; c < 3; ++c) {
                x[c] = mesh.nodeX[static_cast<size_t>(triangle[c])];
                y[c] = mesh.nodeY[static_cast<size_t>(triangle[c])];
            }
            float normal[3];
            upwardNormal(x, y, corners.z, normal);
            for (int c = 0; c < 3; ++c) {
                // The index is the number of vertices before this one, so indices run 0, 1, 2 and
                // so on.
                g.indices.push_back(static_cast<uint32_t>(g.positions.size() / 3));
                g.positions.insert(g.positions.end(), {static_cast<float>(x[c] - originX),
                                                       static_cast<float>(y[c] - originY),
                                                       static_cast<float>(corners.z[c])});
                g.normals.insert(g.normals.end(), normal, normal + 3);
                if (ramp) {
                    const Rgb shade = rampColour(style.ramp, corners.value[c], style.min, style.max);
                    g.colors.insert(g.colors.end(), {shade.r / 255.0f, shade.g / 255.0f, shade.b / 255.0f});
                    g.rampCoordinates.push_back(
                        static_cast<float>(rampCoordinate(corners.value[c], style.min, style.max)));
                } else {
                    // Without a ready ramp every vertex takes the layer's flat colour.
                    g.colors.insert(g.colors.end(), layer.color.begin(), layer.color.end());
                }
            }
        }
    } catch (const std::bad_alloc&) {
        reportAllocationFailure(AllocatedKind::floats);
        MeshGeometry failed;
        failed.failed = true;
        return failed;
    }
    g.triangleCount = static_cast<int32_t>(built);
    return g;
}

MeshValueRange meshResultDrawnRange(const MeshResultSource& source, const MeshStepValues& step) {
    MeshValueRange range;
    const bool water = source.drawing == MeshResultDrawing::Water;
    // Scans every value whether it belongs to a node or a face. In water drawing a value counts
    // only when the depth at the same index exceeds the threshold, and bed heights are not
    // checked.
    for (size_t k = 0; k < step.values.size(); ++k) {
        const float value = step.values[k];
        if (!std::isfinite(value)) continue;
        if (water && !(k < step.depth.size() && step.depth[k] > source.threshold)) continue;
        // The first finite value sets both min and max.
        range.min = range.valid ? std::min(range.min, double(value)) : value;
        range.max = range.valid ? std::max(range.max, double(value)) : value;
        range.valid = true;
    }
    return range;
}

VectorFieldGeometry computeMeshResultArrows(const MeshLayer& layer, const MeshResultSource& source, double originX,
                                            double originY) {
    VectorFieldGeometry g;
    const MeshResult& mesh = source.mesh;
    const std::vector<float>& velocity = source.shown.velocity;
    const double scale = layer.style.arrowScale;
    // Needs two interleaved velocity components, u and v, per face. A scale that is not positive,
    // or NaN, returns g before empty is cleared.
    if (source.quantity < 0 || !(scale > 0) || velocity.size() < 2 * static_cast<size_t>(meshFaceCount(mesh)))
        return g;
    g.empty = false;
    // With a ready ramp the arrows take the layer colour; otherwise they are white.
    const Color colour = layer.style.hasRamp && layer.style.rampReady ? layer.color : Color{1, 1, 1};
    try {
        // Per face: the drawn corners' summed height and their count.
        const size_t faces = static_cast<size_t>(meshFaceCount(mesh));
        std::vector<double> sum(3 * faces, 0.0);
        std::vector<int32_t> corners(faces, 0);
        const size_t triangles = static_cast<size_t>(meshTriangleCount(mesh));
        for (size_t t = 0; t < triangles; ++t) {
            const Corners drawn = cornersOf(source, source.shown, t);
            if (!drawn.drawn) continue;
            const size_t face = static_cast<size_t>(meshTriangleFace(mesh, static_cast<int64_t>(t)));
            // Only slot 3f+2 is summed: the heights of the drawn corners.
            for (int c = 0; c < 3; ++c) sum[3 * face + 2] += drawn.z[c];
            // A face drawn as several triangles adds three corners for each one, so shared nodes
            // count more than once.
            corners[face] += 3;
        }
        // The barbs are turned 0.436332 radians to either side of the reversed shaft.
        const double cosBarb = std::cos(0.436332), sinBarb = std::sin(0.436332);
        for (size_t f = 0; f < faces; ++f) {
            const double u = velocity[2 * f], v = velocity[2 * f + 1];
            if (corners[f] == 0 || !std::isfinite(u) || !std::isfinite(v)) continue;
            double x = 0, y = 0;
            // The arrow's tail is at the mean of the face's own nodes, made relative to the
            // origin.
            for (int64_t k = meshFaceStart(mesh, f), end = meshFaceStart(mesh, f + 1); k < end; ++k) {
                x += mesh.nodeX[static_cast<size_t>(mesh.faceNodes[static_cast<size_t>(k)])];
                y += mesh.nodeY[static_cast<size_t>(mesh.faceNodes[static_cast<size_t>(k)])];
            }
            const double nodes = static_cast<double>(meshFaceSize(mesh, f));
            x = x / nodes - originX;
            y = y / nodes - originY;
            // The arrow is lifted 0.05 above the mean drawn corner height. Example: two triangles
            // whose six corners sum to 12 give z = 2 + 0.05 = 2.05.
            const float z = static_cast<float>(sum[3 * f + 2] / corners[f] + 0.05);
            const double du = u * scale, dv = v * scale;
            const double tipX = x + du, tipY = y + dv;
            // The barb vector points back from the tip at a quarter of the arrow's length, before
            // it is rotated.
            const double bx = -du * 0.25, by = -dv * 0.25;
            const float tip[2] = {static_cast<float>(tipX), static_cast<float>(tipY)};
            // Three line segments, all at height z: the shaft, then one barb on each side.
            g.positions.insert(g.positions.end(),
                               {static_cast<float>(x), static_cast<float>(y), z, tip[0], tip[1], z, tip[0], tip[1], z,
                                static_cast<float>(tipX + bx * cosBarb - by * sinBarb),
                                static_cast<float>(tipY + bx * sinBarb + by * cosBarb), z, tip[0], tip[1], z,
                                static_cast<float>(tipX + bx * cosBarb + by * sinBarb),
                                static_cast<float>(tipY - bx * sinBarb + by * cosBarb), z});
            // One colour triplet for each of the six vertices.
            for (int k = 0; k < 6; ++k) g.colors.insert(g.colors.end(), colour.begin(), colour.end());
        }
    } catch (const std::bad_alloc&) {
        reportAllocationFailure(AllocatedKind::floats);
        VectorFieldGeometry failed;
        failed.failed = true;
        // A failed result is also marked not empty.
        failed.empty = false;
        return failed;
    }
    // Three floats per vertex.
    g.vertexCount = static_cast<int32_t>(g.positions.size() / 3);
    return g;
}
