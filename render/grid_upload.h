// A grid's geometry, computed elsewhere (on another thread, or on lod tiles),
// into the grid's GL buffers. Needs a current GL context.
#pragma once

#include <vector>

#include "model/context.h"
#include "model/scene_setup.h"

// Nothing drawn lies above the highest vertex uploaded (the near plane of
// stacked scenes relies on it): raises the context's sceneTopZ to it.
void raiseSceneTop(ViewerContext& ctx, const std::vector<float>& positions);

// The upload half of a grid's build (buildGridGeometry): takes the
// lists out of g. Returns the greatest z, or -1 when g is empty or failed.
struct GridGeometry;
float uploadGridGeometry(ViewerContext& ctx, GridLayer& layer, GridGeometry& g,
                         const WindowSquare& square, bool buildLines, bool buildTriangles,
                         bool buildQuads);
