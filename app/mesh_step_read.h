// One step of the scene's mesh results as read off the GL thread: the
// read-ahead (app/mesh_step_ahead.h) fills it, showing a step
// (app/mesh_result_steps.h) takes its values.
#pragma once

#include <memory>
#include <vector>

#include "model/mesh_result_layer.h"

// One step of the mesh_result layers whose picture changes over time.
struct MeshStepRead {
    int step = -1;
    std::vector<std::shared_ptr<MeshResultSource>> sources;  // held while the worker reads them
    std::vector<MeshStepValues> values;  // one per source; step -1 where it could not be read
};
