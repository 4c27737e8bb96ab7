// Mesh results: open a file (mesh, quantities, times; no values), then read
// one step of one quantity at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/mesh_result.h"

// Opens a UGRID NetCDF (a variable with cf_role "mesh_topology"), an SWW
// NetCDF (x, y, volumes, stage) or a 2DM (text starting MESH2D; datasets
// from the <base>*.dat files beside it), chosen by content. Adds the derived
// quantities the file allows: depth, stage, speed, elevation. On failure
// prints one line "mesh result PATH: why" and returns false, the record
// then empty.
bool openMeshResult(const std::string& path, MeshResult& mesh);

// Work for the opening thread while the bed per face (what face data derived
// from a fixed bed need, a pass over the corners) is taken on a second one:
// it may read the file (a first step), the mesh being whole but for
// mesh.faceBed and its triangles. Not called when the open fails.
using MeshOpenBeside = std::function<void(const MeshResult&)>;
bool openMeshResult(const std::string& path, MeshResult& mesh, const MeshOpenBeside& beside);

// What the reads of one step share: each file quantity read so far and the
// caller's vector that holds it, so that a quantity derived from it (depth
// from the stage shown) takes it from there rather than from the file. Those
// vectors must stay as read while the record is in use.
struct MeshStepReads {
    int step = -1;
    std::vector<std::pair<const MeshQuantity*, const std::vector<float>*>> held;
};

// Step step (0-based) of quantity (an index into mesh.quantities): one value
// per node or face as its location says, two (x, y) for vectors; NaN where
// there is none. A quantity that does not change over time reads the same at
// every step. False with a line "mesh result PATH: why" when it cannot be
// read (values then undefined). With reads (of this step), file values
// already read are taken from the caller's vectors, and these values are
// added to them.
bool readMeshStep(const MeshResult& mesh, int quantity, int step, std::vector<float>& values,
                  MeshStepReads* reads = nullptr);
