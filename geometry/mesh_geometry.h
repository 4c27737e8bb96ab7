// Mesh geometry: three vertices per triangle, flat upward face normals.
#pragma once

#include <cstdint>
#include <vector>

#include "model/layers.h"

struct MeshGeometry {
    bool failed = false;
    int32_t triangleCount = 0;  // triangles built (invalid corners left out)
    std::vector<float> positions;
    std::vector<float> colors;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
    // One per vertex (rampCoordinate), only for a mesh with a ready ramp.
    std::vector<float> rampCoordinates;
};

// Pure computing step (prints "negative z!" per flipped triangle and one line
// for triangles with invalid corners). A mesh with a ready ramp is coloured
// by its node elevation, and gets the corners' ramp coordinates.
MeshGeometry computeMeshGeometry(const MeshLayer& mesh, double originX, double originY);

