// The steps of the scene's mesh results as a series: one step shown in every
// mesh_result layer at once, the same way for stepping, key n and
// vemo-render. The ranges their ramps take are app/mesh_ranges'.
#pragma once

#include <string>

#include "model/context.h"
#include "readers/series_time.h"

// The mesh results are the scene's series when it has no tif_dir: the steps
// of its first mesh_result layer whose quantity changes over time (else its
// first). Null when they are not.
const MeshLayer* meshSeriesLayer(const ViewerContext& ctx);
int meshSeriesLength(const ViewerContext& ctx);

// Whether a layer's picture changes from step to step (its quantity, its
// depth, its bed or its arrows); one that does not keeps its geometry.
bool meshStepChanges(const MeshResultSource& source);

struct MeshStepRead;  // app/mesh_step_read.h

// Shows step (0-based) in every mesh_result layer that has it: reads it
// (stepping reads only the new step) or takes it from `ready` when that
// holds the layer's step read ahead, takes an "auto" ramp's range over it,
// builds the geometry again and points the legend at a ramp. Needs the GL
// context. False when a layer could not read it (its line printed; that
// layer keeps its step).
bool showMeshSeriesStep(ViewerContext& ctx, int step, MeshStepRead* ready = nullptr);

// The step's name in images, "<file>_<step>" with the step 1-based and
// padded to the digits of the series' length (shot_<name>.png), and its
// time as the file gives it: "YYYY-MM-DD HH:MM:SS" from the file's origin,
// else the seconds since its start ("t = 3600 s").
std::string meshStepName(const ViewerContext& ctx, int step);
std::string meshStepTime(const ViewerContext& ctx, int step);
// The mesh series' step times as label templates take them: dates when the
// file's time has an origin, else durations from 0.
SeriesTimes meshSeriesTimes(const ViewerContext& ctx);
