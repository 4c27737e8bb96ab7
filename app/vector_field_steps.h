// The arrows of vector_field_series fields follow the step of the series
// shown: every path that shows a series file (stepping, key n, vemo-render)
// shows the u and v files of the same step with it.
#pragma once

#include <string>
#include <vector>

#include "app/series_preparation.h"
#include "model/context.h"

// The u and v files of one series field at one step.
struct FieldStepFiles {
    size_t field = 0;  // index in ctx.layers.vectorFields
    std::string u, v;
};

// What reading a step's files needs, taken on the GL thread: one entry per
// series field (none for plain vector fields). `step` counts from 0 in the
// natural order of the first tif_dir.
std::vector<FieldStepFiles> fieldStepFiles(const ViewerContext& ctx, long long step);

// The rasters read, on any thread.
struct FieldStepCells {
    FieldStepFiles files;
    RasterCells u, v;
};
std::vector<FieldStepCells> readFieldStep(const std::vector<FieldStepFiles>& files);

// Puts the read rasters in their fields and builds their arrows in the last
// window. A pair that does not lie on the field's cells (another size, place
// or cell size, or unreadable) leaves the field without arrows for that step,
// with one line. Needs the GL context.
void installFieldStep(ViewerContext& ctx, std::vector<FieldStepCells>& cells);

// Both at once, on the GL thread; nothing for a scene without series fields.
void showFieldStep(ViewerContext& ctx, long long step);
