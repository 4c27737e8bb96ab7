// A parsed scene made ready to draw, in any current GL context: files loaded,
// scene style (ramps, modes, light, exaggeration, legend), scene origin,
// camera, "add" stacking, geometry of every layer, active layer.
#pragma once

#include "model/context.h"
#include "scene/scene_parser.h"

// Prints what loading and stacking print, and one size line per grid. False
// when loading stopped (a vector file that is no vector data).
bool prepareScene(ViewerContext& ctx, SceneDescription scene);
