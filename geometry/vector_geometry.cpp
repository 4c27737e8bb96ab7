// Vector-layer geometry: one vertex per feature point; polylines also get an
// index run each, drawn as separate line strips.
#include "geometry/vector_geometry.h"
#include "model/alloc_report.h"

#include <cstdio>
#include <new>

namespace {

// failed is set and everything else stays empty, with vertexCount 0.
VectorGeometry allocationFailure() {
    reportAllocationFailure(AllocatedKind::floats);
    VectorGeometry g;
    g.failed = true;
    return g;
}

}  // namespace

VectorGeometry computeVectorGeometry(const VectorLayer& layer, double originX, double originY) {
    VectorGeometry g;
    // Sized from the lists themselves, so a stale vertexCount cannot overrun them.
    size_t lineVertices = 0;
    if (layer.hasLines)
        for (const std::vector<Point3>& line : layer.lines) lineVertices += line.size();
    const size_t pointVertices = layer.hasPoints ? layer.points.size() : 0;
    const size_t total = lineVertices + pointVertices;
    // The vertex count must fit vertexCount's int32, and it is checked before any reserving.
    if (total > static_cast<size_t>(INT32_MAX)) return allocationFailure();
    try {
        g.positions.reserve(3 * total);
        g.colors.reserve(3 * total);
        g.indices.reserve(lineVertices);
        if (layer.hasLines) g.lineLengths.reserve(layer.lines.size());
    } catch (const std::bad_alloc&) {
        return allocationFailure();
    }

    auto addVertex = [&](const Point3& p) {
        g.positions.insert(g.positions.end(), {static_cast<float>(p.x - originX),
                                               static_cast<float>(p.y - originY),
                                               static_cast<float>(p.z)});
        g.colors.insert(g.colors.end(), layer.color.begin(), layer.color.end());
    };
    if (layer.hasLines) {
        // Lines are added first, so k equals each vertex's position. lineLengths then splits
        // indices into one strip per line, and an empty line adds a length of 0.
        uint32_t k = 0;
        for (const std::vector<Point3>& line : layer.lines) {
            for (const Point3& p : line) {
                addVertex(p);
                g.indices.push_back(k++);
            }
            g.lineLengths.push_back(static_cast<int32_t>(line.size()));
        }
    }
    // Points follow the lines and have no indices.
    if (layer.hasPoints)
        for (const Point3& p : layer.points) addVertex(p);
    // total equals positions.size() / 3, since each list was walked exactly once.
    g.vertexCount = static_cast<int32_t>(total);
    return g;
}
