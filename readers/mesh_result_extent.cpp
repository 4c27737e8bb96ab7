/*
 * Scans every step of a result's depth quantity and widens a map rectangle and a height range to
 * cover each node wet at any step. Wet gathers the box, the lowest bed and the highest surface
 * over all steps, and only after the loop is that merged into extent, so a result never wet leaves
 * rect and heights as they were.
 */
#include "readers/mesh_result_extent.h"

#include <algorithm>
#include <cmath>

#include "readers/mesh_result_reader.h"

namespace {

// The wet nodes' box and heights, kept here (a million faces a step).
struct Wet {
    bool any = false;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    double low = INFINITY, high = -INFINITY;

    // A node whose x, y or surface is not finite is skipped. Example: bed 2.0 and depth 0.5 give
    // top 2.5, so high reaches 2.5 and low 2.0.
    void take(const MeshResult& mesh, size_t node, double bed, double top) {
        const double x = mesh.nodeX[node], y = mesh.nodeY[node];
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(top)) return;
        any = true;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        high = std::max(high, top);
        low = std::min(low, std::isfinite(bed) ? std::min(bed, top) : top);
    }
};

}  // namespace

void meshWetExtent(const MeshResultSource& source, MeshWetExtent& extent) {
    const MeshResult& mesh = source.mesh;
    if (source.depthQuantity < 0) return;
    const MeshLocation location = mesh.quantities[static_cast<size_t>(source.depthQuantity)].location;
    const bool varies = mesh.quantities[static_cast<size_t>(source.depthQuantity)].timeVarying;
    const int steps = varies ? meshResultStepCount(source) : 1;
    std::vector<float> depth, movingBed;
    Wet wet;
    for (int step = 0; step < steps; ++step) {
        // The moving bed is read only when the bed varies and has a quantity; otherwise the
        // record's fixed bed serves every step.
        const bool read = readMeshStep(mesh, source.depthQuantity, step, depth) &&
                          (!mesh.bedVaries || mesh.bedQuantity < 0 ||
                           readMeshStep(mesh, mesh.bedQuantity, step, movingBed));
        if (!read) {
            extent.skipped.push_back(source.path + " step " + std::to_string(step + 1) + ": could not be read");
            continue;
        }
        const std::vector<float>& bed = mesh.bedVaries && mesh.bedQuantity >= 0 ? movingBed : mesh.bed;
        // Nodes past the bed's length get a NaN bed, which makes their top NaN and so drops them.
        const auto bedAt = [&](size_t node) { return node < bed.size() ? static_cast<double>(bed[node]) : NAN; };
        if (location == MeshLocation::Node) {
            for (size_t node = 0; node < depth.size() && node < mesh.nodeX.size(); ++node)
                if (depth[node] > source.threshold) wet.take(mesh, node, bedAt(node), bedAt(node) + depth[node]);
            continue;
        }
        // A wet face wets each of its corner nodes, and each node's surface is its own bed plus
        // the face's depth; a NaN depth fails the test, so that face stays dry.
        const int64_t faces = meshFaceCount(mesh);
        for (int64_t f = 0; f < faces && static_cast<size_t>(f) < depth.size(); ++f) {
            if (!(depth[f] > source.threshold)) continue;
            for (int64_t k = meshFaceStart(mesh, f), end = meshFaceStart(mesh, f + 1); k < end; ++k) {
                const size_t node = static_cast<size_t>(mesh.faceNodes[static_cast<size_t>(k)]);
                if (node < mesh.nodeX.size()) wet.take(mesh, node, bedAt(node), bedAt(node) + depth[f]);
            }
        }
    }
    if (!wet.any) return;
    includeRect(extent.rect, MapRect{true, wet.minX, wet.minY, wet.maxX, wet.maxY});
    includeRange(extent.heights, ValueRange{wet.low, wet.high, true});
}
