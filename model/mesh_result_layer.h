// A mesh_result line as a layer: the opened result, the quantity it shows
// and the values of the step on screen. The layer itself is a MeshLayer
// (model/layers.h) whose nodes and triangles are the result's mesh at its bed,
// so that origin, picking, display modes and legends treat it as a mesh.
#pragma once

#include <string>
#include <vector>

#include "model/mesh_result.h"

// What the layer draws.
enum class MeshResultDrawing {
    Bed,    // "elevation": the mesh at its bed, as a mesh line would be
    Water,  // "depth", "stage": the wet faces at the water level over the bed
    OnBed,  // any other quantity: every face with a value, on the bed
};

// The values of one step: the quantity's (one per node or face), the depth
// (Water) at the quantity's location, the bed per node.
struct MeshStepValues {
    int step = -1;
    std::vector<float> values;
    std::vector<float> depth;
    std::vector<float> bed;
    // With arrows: the velocity per face, interleaved x, y.
    std::vector<float> velocity;
};

struct MeshResultSource {
    std::string path;
    std::string quantityName;  // as the scene line names it
    double threshold = 0.01;   // Water: a node or face is wet when its depth is above this
    MeshResult mesh;
    int quantity = -1;       // index into mesh.quantities; -1 until opened
    int depthQuantity = -1;  // Water: the depth quantity
    MeshResultDrawing drawing = MeshResultDrawing::OnBed;
    // Arrows ("arrows" on the layer): the vector quantity of the velocity, or
    // of the momentum, which the depth (momentumDepth) divides; -1: none.
    bool arrows = false;
    int velocityQuantity = -1;
    int momentumDepth = -1;
    MeshStepValues shown;  // the step on screen (0-based)
};

inline int meshResultStepCount(const MeshResultSource& source) {
    return static_cast<int>(source.mesh.times.size());
}
