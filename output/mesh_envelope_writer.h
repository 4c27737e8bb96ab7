// The envelope of a mesh result written as UGRID NetCDF: the mesh (node
// coordinates, face-node connectivity) and the maximum, arrival and duration
// on the nodes or faces, so that any UGRID reader shows it on the mesh.
#pragma once

#include <string>

#include "model/mesh_result.h"
#include "readers/mesh_envelope.h"

// Writes `path` under a temporary name beside it, renamed when complete.
// Variables: mesh2d (cf_role mesh_topology), mesh2d_node_x/_y,
// mesh2d_face_nodes (0-based, -1 filling faces of fewer corners),
// envelope_max (float, _FillValue -9999), envelope_arrival and
// envelope_duration (int, _FillValue -1), each with mesh and location.
// False with a one-line error naming the path.
bool writeMeshEnvelope(const MeshEnvelope& envelope, const MeshResult& mesh, const std::string& path,
                       std::string& error);
