// The envelope of a mesh result over its steps, per node or face as the
// quantity is located: the greatest value over the wet steps, the step it
// first got wet and how many steps it stayed wet. One step is held at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh_result_layer.h"

struct MeshEnvelope {
    MeshLocation location = MeshLocation::Node;
    double threshold = 0;
    int32_t steps = 0;  // steps taken into account
    // Never-wet entries hold the no-data values of readers/envelope.h
    // (envelopeMaximumNoData, envelopeCountNoData) in all three.
    std::vector<float> maximum;
    std::vector<int32_t> arrival;   // 1-based
    std::vector<int32_t> duration;
};

// Wet: the depth above the layer's threshold for water (depth, stage), else
// the value itself above it. A step that cannot be read is left out (its line
// printed by the reader). False with a one-line error when no step could be
// read or the three results (12 bytes an entry) would not fit in memory.
bool computeMeshEnvelope(const MeshResultSource& source, MeshEnvelope& envelope, std::string& error);
