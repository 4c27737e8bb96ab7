/*
 * Builds, for each node or face, the greatest wet value, the first wet step and the number of wet
 * steps over every readable step of a mesh result. Memory is checked first, at twelve bytes an
 * entry for the three arrays. The arrays are then filled with no-data, and the steps are streamed
 * one at a time through readMeshResultStep into a single reused MeshStepValues. Wetness is tested
 * on the depth when the result is drawn as water, else on the values themselves.
 */
#include "readers/mesh_envelope.h"

#include <cmath>
#include <new>

#include "model/memory_limits.h"
#include "readers/envelope.h"
#include "readers/mesh_result_source.h"

bool computeMeshEnvelope(const MeshResultSource& source, MeshEnvelope& envelope, std::string& error) {
    const MeshResult& mesh = source.mesh;
    envelope = MeshEnvelope{};
    envelope.location = mesh.quantities[static_cast<size_t>(source.quantity)].location;
    envelope.threshold = source.threshold;
    const int64_t count = meshLocationCount(mesh, envelope.location);
    const int64_t available = memoryForDataBytes();
    // A negative figure means no limit is known, and the check is skipped. For example, 1,000,000
    // entries need 12,000,000 bytes, which the message shows as 11 MB after the shift by 20.
    if (available >= 0 && count * 12 > available) {
        error = "envelope of " + source.path + " needs " + std::to_string((count * 12) >> 20) + " MB for " +
                std::to_string(count) + " entries, only " + std::to_string(available >> 20) + " MB available";
        return false;
    }
    try {
        envelope.maximum.assign(static_cast<size_t>(count), envelopeMaximumNoData);
        envelope.arrival.assign(static_cast<size_t>(count), envelopeCountNoData);
        envelope.duration.assign(static_cast<size_t>(count), envelopeCountNoData);
    } catch (const std::bad_alloc&) {
        error = "envelope of " + source.path + ": out of memory";
        return false;
    }
    const bool water = source.drawing == MeshResultDrawing::Water;
    MeshStepValues step;
    for (int k = 0; k < meshResultStepCount(source); ++k) {
        if (!readMeshResultStep(source, k, step)) continue;
        ++envelope.steps;
        const std::vector<float>& wetness = water ? step.depth : step.values;
        // Bounded by the shortest of the three arrays, so a step with fewer values than the mesh
        // leaves the remaining entries as they were.
        for (size_t e = 0; e < envelope.maximum.size() && e < step.values.size() && e < wetness.size(); ++e) {
            if (!(wetness[e] > source.threshold)) continue;  // NaN is never wet
            const float value = step.values[e];
            // At the first wet step the arrival becomes k + 1, counted from 1. The duration goes
            // from no-data to 0 so that the increment below makes it 1.
            if (envelope.arrival[e] == envelopeCountNoData) {
                envelope.arrival[e] = k + 1;
                envelope.duration[e] = 0;
                envelope.maximum[e] = value;
            }
            ++envelope.duration[e];
            // Comparisons with NaN are false, so a NaN stored at arrival would block every later
            // value without the isnan test.
            if (std::isnan(envelope.maximum[e]) || value > envelope.maximum[e]) envelope.maximum[e] = value;
        }
    }
    if (envelope.steps == 0) {
        error = "envelope of " + source.path + ": no step could be read";
        return false;
    }
    return true;
}
