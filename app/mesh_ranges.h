// The value ranges of mesh layers, as their ramps take them: the styles set
// them at start-up and the mesh series again at each step it shows.
#pragma once

#include "model/context.h"
#include "readers/series_range.h"

// The range a mesh layer's ramp takes: its node elevations (a mesh line, an
// elevation mesh_result), or the values it draws at the step shown (water:
// the wet ones); over every step of the file for "series" (each step read
// once). Not valid when there is no value.
ValueRange meshOwnRange(const MeshLayer& mesh);
ValueRange meshSeriesRange(const MeshLayer& mesh);

// Whether a layer draws its bed (a mesh line, a bed mesh_result): its nodes'
// heights are then its values.
bool meshDrawsBed(const MeshLayer& mesh);
