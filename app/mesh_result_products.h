// What the scene's mesh results hold at a point: the probe's part of the
// line (key c, --probe) and the hydrograph over the steps (key h, --csv).
#pragma once

#include <string>
#include <vector>

#include "model/context.h"
#include "readers/hydrograph.h"

// "<file> <quantity> <value>" of a mesh_result layer at the absolute point,
// at the step it shows: linear within the triangle for node data, the face's
// value for face data; "no-data" where it has none, "outside" off the mesh.
// inside tells whether the point lies on the mesh.
std::string meshProbeText(const MeshLayer& mesh, double x, double y, bool& inside);

// One row per step of the scene's mesh series (app/mesh_result_steps.h) at
// the point: the value as the probe gives it, and the height it is drawn at
// (water: bed + depth, where wet), else the value. Each step reads only the
// layer's quantity (and, for water, the depth).
std::vector<HydrographRow> meshHydrograph(const ViewerContext& ctx, double x, double y);

// The envelope of the scene's mesh series (readers/mesh_envelope.h) as
// <dir>/envelope.nc (UGRID), and with cellSize > 0 also rasterised into
// <dir>/envelope_max.tif, envelope_arrival.tif and envelope_duration.tif.
// False with a one-line error. stepsLeftOut, when given, receives how many
// steps could not be read (each said why as it was read).
bool writeMeshSeriesEnvelope(const ViewerContext& ctx, const std::string& dir, double cellSize, std::string& error,
                             int* stepsLeftOut = nullptr);
