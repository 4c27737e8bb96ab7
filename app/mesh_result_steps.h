// The steps of the scene's mesh results as a series: the colour ranges of
// their ramps, and one step shown in every mesh_result layer at once, the
// same way for stepping, key n and vemo-render.
#pragma once

#include <string>

#include "model/context.h"
#include "readers/series_time.h"
#include "readers/series_range.h"

// The range a mesh layer's ramp takes: its node elevations (a mesh line, an
// elevation mesh_result), or the values it draws at the step shown (water:
// the wet ones); over every step of the file for "series" (each step read
// once). Not valid when there is no value.
ValueRange meshOwnRange(const MeshLayer& mesh);
ValueRange meshSeriesRange(const MeshLayer& mesh);

// The mesh results are the scene's series when it has no tif_dir: the steps
// of its first mesh_result layer whose quantity changes over time (else its
// first). Null when they are not.
const MeshLayer* meshSeriesLayer(const ViewerContext& ctx);
int meshSeriesLength(const ViewerContext& ctx);

// Whether a layer's picture changes from step to step (its quantity, its
// depth, its bed or its arrows); one that does not keeps its geometry.
bool meshStepChanges(const MeshResultSource& source);

struct MeshStepRead;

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
