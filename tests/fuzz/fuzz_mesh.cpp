// Fuzz target: the triangle mesh reader and the mesh geometry. The input is
// cut at every '|' into the texts of the .node, .ele, .edge and .poly files
// (in that order; a file whose piece is missing is not written), read with
// loadMesh and built with computeMeshGeometry, whose results are checked.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/layers.h"
#include "geometry/mesh_geometry.h"
#include "readers/mesh_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kExtensions[4] = {".node", ".ele", ".edge", ".poly"};
std::string basePath;

bool validCorners(const MeshTriangle& t, size_t nodeCount) {
    for (int32_t n : t.n)
        if (n < 0 || static_cast<size_t>(n) >= nodeCount) return false;
    return true;
}

void checkMesh(const MeshLayer& mesh) {
    FUZZ_CHECK(mesh.indexBase == 0 || mesh.indexBase == 1, "indexBase %d", mesh.indexBase);
    FUZZ_CHECK(mesh.minX <= 1e8 && mesh.minY <= 1e8 && mesh.maxX >= -1e8 && mesh.maxY >= -1e8,
               "bounding box %g %g %g %g", mesh.minX, mesh.minY, mesh.maxX, mesh.maxY);
    // Every stored edge has two declared ends and is listed under both.
    const size_t lists = mesh.nodeEdges.size();
    size_t listed = 0;
    for (size_t e = 0; e < mesh.edges.size(); ++e) {
        for (int32_t end : mesh.edges[e].n) {
            FUZZ_CHECK(end >= 0 && static_cast<size_t>(end) < lists, "edge %zu end %d of %zu nodes", e, end,
                       lists);
            bool found = false;
            for (int32_t position : mesh.nodeEdges[end]) found = found || position == static_cast<int32_t>(e);
            FUZZ_CHECK(found, "edge %zu missing from nodeEdges[%d]", e, end);
        }
    }
    for (const auto& list : mesh.nodeEdges) {
        listed += list.size();
        for (int32_t position : list)
            FUZZ_CHECK(position >= 0 && static_cast<size_t>(position) < mesh.edges.size(), "nodeEdges entry %d",
                       position);
    }
    FUZZ_CHECK(listed == 2 * mesh.edges.size(), "%zu nodeEdges entries for %zu edges", listed,
               mesh.edges.size());
}

void checkGeometry(const MeshLayer& mesh, const MeshGeometry& g) {
    if (g.failed) return;
    size_t valid = 0;
    for (const MeshTriangle& t : mesh.triangles) valid += validCorners(t, mesh.nodes.size());
    FUZZ_CHECK(g.triangleCount >= 0 && static_cast<size_t>(g.triangleCount) == valid,
               "%d triangles built, %zu valid", g.triangleCount, valid);
    FUZZ_CHECK(g.positions.size() == 9 * valid && g.colors.size() == 9 * valid && g.normals.size() == 9 * valid &&
                   g.indices.size() == 3 * valid,
               "buffer sizes for %zu triangles", valid);
    for (size_t k = 0; k < g.indices.size(); ++k) FUZZ_CHECK(g.indices[k] == k, "index %zu", k);
    // Normals point up (NaN only where coordinates overflowed to infinity).
    for (size_t v = 0; v < g.normals.size(); v += 3)
        FUZZ_CHECK(g.normals[v + 2] >= 0.0f || std::isnan(g.normals[v + 2]), "normal z %g",
                   g.normals[v + 2]);
    for (size_t c = 0; c < g.colors.size(); ++c)
        FUZZ_CHECK(g.colors[c] == mesh.color[c % 3], "colour %zu", c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    basePath = scratchFolder() + "/mesh";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string paths[4] = {basePath + kExtensions[0], basePath + kExtensions[1], basePath + kExtensions[2],
                                  basePath + kExtensions[3]};
    writeFilesSplitAtBars(data, size, paths, 4);

    MeshLayer mesh;
    mesh.basePath = basePath;
    mesh.name = "mesh";
    mesh.color = {0.25f, 0.5f, 1.0f};
    loadMesh(mesh);
    checkMesh(mesh);

    // The scene origin of a scene holding only this mesh.
    const MeshGeometry g = computeMeshGeometry(mesh, mesh.minX, mesh.minY);
    checkGeometry(mesh, g);
    return 0;
}
