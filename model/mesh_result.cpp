/*
 * Turns a mesh's faces into the triangles it is drawn with, and moves values between nodes and
 * faces. splitMeshFaces must run once the faces are filled, since meshTriangle and
 * meshTriangleFace read what it sets. The mean functions read faces through meshFaceStart, so they
 * work for fixed and mixed corner counts alike.
 */
#include "model/mesh_result.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

#include "model/huge_pages.h"

int findMeshQuantity(const MeshResult& mesh, const std::string& name) {
    for (size_t q = 0; q < mesh.quantities.size(); ++q)
        if (mesh.quantities[q].name == name) return static_cast<int>(q);
    return -1;
}

// Squared length is enough to compare a quad's two diagonals, with no square root.
static double squaredDistance(const MeshResult& mesh, int32_t a, int32_t b) {
    const double dx = mesh.nodeX[a] - mesh.nodeX[b], dy = mesh.nodeY[a] - mesh.nodeY[b];
    return dx * dx + dy * dy;
}

static bool allTriangles(const MeshResult& mesh) {
    if (mesh.cornersPerFace > 0) return mesh.cornersPerFace == 3;
    const int64_t faces = meshFaceCount(mesh);
    if (static_cast<int64_t>(mesh.faceNodes.size()) != 3 * faces) return false;
    // With mixed faces, every start, the closing one included, must fall at 3 * f.
    for (int64_t f = 0; f <= faces; ++f)
        if (mesh.faceStart[f] != 3 * f) return false;
    return true;
}

void splitMeshFaces(MeshResult& mesh) {
    mesh.triangles.clear();
    mesh.triangleFace.clear();
    // Both lists are cleared first so that a second call does not append. When every face is a
    // triangle they stay empty and the faces are read directly.
    mesh.facesAreTriangles = allTriangles(mesh);
    if (mesh.facesAreTriangles) return;
    const int64_t faces = meshFaceCount(mesh);
    // One slot per face fits a mesh of triangles; quads and larger faces grow past it.
    mesh.triangles.reserve(static_cast<size_t>(faces));
    mesh.triangleFace.reserve(static_cast<size_t>(faces));
    for (int64_t f = 0; f < faces; ++f) {
        const int32_t* n = mesh.faceNodes.data() + meshFaceStart(mesh, f);
        const int64_t count = meshFaceSize(mesh, f);
        const int32_t face = static_cast<int32_t>(f);
        // Example: for quad 0,1,2,3 whose diagonal 0-2 is no longer than 1-3, the result is
        // (0,1,2) and (0,2,3), and the face index goes in twice.
        if (count == 4) {
            // Either pair keeps the quad's turning sense.
            if (squaredDistance(mesh, n[0], n[2]) <= squaredDistance(mesh, n[1], n[3])) {
                mesh.triangles.push_back({n[0], n[1], n[2]});
                mesh.triangles.push_back({n[0], n[2], n[3]});
            } else {
                mesh.triangles.push_back({n[0], n[1], n[3]});
                mesh.triangles.push_back({n[1], n[2], n[3]});
            }
            mesh.triangleFace.push_back(face);
            mesh.triangleFace.push_back(face);
            continue;
        }
        // Fans from the first node: a pentagon gives (0,1,2), (0,2,3), (0,3,4). A face of fewer
        // than three nodes gives no triangle, so it is not drawn.
        for (int64_t k = 2; k < count; ++k) {
            mesh.triangles.push_back({n[0], n[k - 1], n[k]});
            mesh.triangleFace.push_back(face);
        }
    }
}

std::vector<float> meshFaceMeans(const MeshResult& mesh, const std::vector<float>& nodeValues) {
    const int64_t faces = meshFaceCount(mesh);
    std::vector<float> means;
    reserveHugePages(means, static_cast<size_t>(faces));
    // Fixed triangles take a path that writes every mean directly, with no NaN fill first.
    if (mesh.cornersPerFace == 3) {
        // A million triangles at open: the same sums in the same order, with
        // no NaN written first (a triangle always has its corners).
        const int32_t* n = mesh.faceNodes.data();
        const float* v = nodeValues.data();
        means.resize(static_cast<size_t>(faces));
        float* out = means.data();
        int64_t f = 0;
#if defined(__SSE2__)
        // The division is what takes the time: two faces a division, each
        // exactly as one at a time would give (0 + first corner included).
        const __m128d three = _mm_set1_pd(3.0), zero = _mm_setzero_pd();
        for (; f + 2 <= faces; f += 2, n += 6) {
            // Lane 0 holds face f (corners n[0..2]) and lane 1 holds face f + 1 (corners n[3..5]).
            // Starting from zero keeps the additions in the scalar loop's order.
            const __m128d first = _mm_add_pd(zero, _mm_set_pd(v[n[3]], v[n[0]]));
            const __m128d sum =
                _mm_add_pd(_mm_add_pd(first, _mm_set_pd(v[n[4]], v[n[1]])), _mm_set_pd(v[n[5]], v[n[2]]));
            // Both doubles narrow to floats in the low half of the register, and its low 64 bits
            // are stored as out[f] and out[f + 1].
            _mm_storel_pi(reinterpret_cast<__m64*>(out + f), _mm_cvtpd_ps(_mm_div_pd(sum, three)));
        }
#endif
        // Finishes an odd last face, or every face when SSE2 is absent.
        for (; f < faces; ++f, n += 3) {
            double sum = 0;
            sum += v[n[0]];
            sum += v[n[1]];
            sum += v[n[2]];
            out[f] = static_cast<float>(sum / 3.0);
        }
        return means;
    }
    // Mixed faces start at NaN, so a face with no nodes keeps NaN. A NaN corner makes its face's
    // sum NaN.
    means.assign(static_cast<size_t>(faces), std::numeric_limits<float>::quiet_NaN());
    for (int64_t f = 0; f < faces; ++f) {
        const int64_t begin = meshFaceStart(mesh, f), end = meshFaceStart(mesh, f + 1);
        if (end == begin) continue;
        double sum = 0;
        for (int64_t k = begin; k < end; ++k) sum += nodeValues[mesh.faceNodes[k]];
        means[f] = static_cast<float>(sum / static_cast<double>(end - begin));
    }
    return means;
}

// Each face adds its value once for every node it lists, and a node's mean divides by how many
// faces counted it.
std::vector<float> meshNodeMeans(const MeshResult& mesh, const std::vector<float>& faceValues) {
    const size_t nodes = static_cast<size_t>(meshNodeCount(mesh));
    std::vector<double> sum(nodes, 0.0);
    std::vector<int32_t> count(nodes, 0);
    const int64_t faces = meshFaceCount(mesh);
    for (int64_t f = 0; f < faces; ++f) {
        // A face with no value is skipped, so it neither pulls the mean nor counts.
        if (std::isnan(faceValues[f])) continue;
        for (int64_t k = meshFaceStart(mesh, f), end = meshFaceStart(mesh, f + 1); k < end; ++k) {
            sum[mesh.faceNodes[k]] += faceValues[f];
            ++count[mesh.faceNodes[k]];
        }
    }
    std::vector<float> means(nodes, std::numeric_limits<float>::quiet_NaN());
    for (size_t n = 0; n < nodes; ++n)
        if (count[n] > 0) means[n] = static_cast<float>(sum[n] / count[n]);
    return means;
}
