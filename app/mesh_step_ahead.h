// The next step of the scene's mesh results read on a worker thread while
// the GL thread draws, as raster series files are prepared ahead
// (app/series_preparation.h): stepping then shows what was read, and only
// the geometry is built on the GL thread.
#pragma once

#include <future>

#include "app/mesh_step_read.h"
#include "model/context.h"

// The read under way, if any.
struct MeshStepAhead {
    std::future<MeshStepRead> read;
    int step = -1;
};

// Starts reading step (0-based) of the scene's mesh results on a worker,
// after an earlier read has finished; nothing for a step outside the
// series or a scene without mesh results. Runs on the GL thread.
void startMeshStepAhead(const ViewerContext& ctx, MeshStepAhead& ahead, int step);

// The read of step when it is the one under way (waiting for it to end);
// else the read under way is let finish and dropped, and the result holds
// nothing (step -1).
MeshStepRead takeMeshStepAhead(MeshStepAhead& ahead, int step);
