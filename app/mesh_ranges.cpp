/*
 * Computes the value range a mesh layer's ramp takes, either at the step it shows or over every
 * step of its file. A layer without a mesh_result, or one drawing its bed, ranges over its node
 * heights; any other layer takes the drawn range of its result values. Ranges grow through
 * includeRange from a default ValueRange, so values that are left out never widen them.
 */
#include "app/mesh_ranges.h"

#include <cmath>

#include "geometry/mesh_result_geometry.h"
#include "model/mesh_result_layer.h"
#include "readers/mesh_result_source.h"

namespace {

ValueRange toValueRange(const MeshValueRange& range) { return {range.min, range.max, range.valid}; }

ValueRange nodeRange(const MeshLayer& mesh) {
    ValueRange range;
    for (const MeshNode& node : mesh.nodes) {
        // Non-finite heights (NaN, infinity) are left out, so a mesh of only such nodes gives the
        // range it started with.
        if (!std::isfinite(node.z)) continue;
        ValueRange one{node.z, node.z, true};
        includeRange(range, one);
    }
    return range;
}

}  // namespace

bool meshDrawsBed(const MeshLayer& mesh) { return !mesh.result || mesh.result->drawing == MeshResultDrawing::Bed; }

ValueRange meshOwnRange(const MeshLayer& mesh) {
    if (meshDrawsBed(mesh)) return nodeRange(mesh);
    return toValueRange(meshResultDrawnRange(*mesh.result, mesh.result->shown));
}

ValueRange meshSeriesRange(const MeshLayer& mesh) {
    if (!mesh.result) return nodeRange(mesh);
    const MeshResultSource& source = *mesh.result;
    ValueRange range;
    MeshStepValues step;
    for (int k = 0; k < meshResultStepCount(source); ++k) {
        // A step that cannot be read is skipped, and the range covers only the steps that were
        // read.
        if (!readMeshResultStep(source, k, step)) continue;
        if (meshDrawsBed(mesh)) {
            // For a bed layer each step's bed heights stand in as its values, so the range follows
            // a moving bed over time.
            MeshStepValues bedOnly;
            bedOnly.values = step.bed;
            ValueRange one = toValueRange(meshResultDrawnRange(source, bedOnly));
            includeRange(range, one);
        } else {
            ValueRange one = toValueRange(meshResultDrawnRange(source, step));
            includeRange(range, one);
        }
    }
    return range;
}
