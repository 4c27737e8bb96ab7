// Vector-layer geometry: polyline vertices first, then points.
#pragma once

#include <cstdint>
#include <vector>

#include "model/layers.h"

struct VectorGeometry {
    bool failed = false;
    int32_t vertexCount = 0;
    std::vector<float> positions;
    std::vector<float> colors;
    std::vector<uint32_t> indices;
    std::vector<int32_t> lineLengths;  // appended to the layer's list
};

VectorGeometry computeVectorGeometry(const VectorLayer& layer, double originX, double originY);

