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

// Without style the segments run along (u, v) in the flat colour. A style
// arrow scale s > 0 makes them s x (u, v) long with two barbs at the tip (six
// vertices an arrow); a ready ramp colours each arrow by its speed |(u, v)|.
VectorFieldGeometry computeVectorFieldGeometry(const VectorFieldLayer& field, double x0, double y0,
                                               double extentX, double extentY, double originX,
                                               double originY);

