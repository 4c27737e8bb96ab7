// Vector-field arrows: one horizontal segment per sampled cell in the window.
#pragma once

#include <cstdint>
#include <vector>

#include "model/layers.h"

struct VectorFieldGeometry {
    bool empty = true;
    bool failed = false;
    int32_t vertexCount = 0;
    std::vector<float> positions;
    std::vector<float> colors;
};

VectorFieldGeometry computeVectorFieldGeometry(const VectorFieldLayer& field, double x0, double y0,
                                               double extentX, double extentY, double originX,
                                               double originY);

