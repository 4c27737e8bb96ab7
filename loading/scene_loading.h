// Loading a parsed scene: reads the files its layer lines name, in file
// order, into the context's layer lists, and takes over its view settings.
#pragma once

#include "model/context.h"
#include "scene/scene_parser.h"

// Missing files are reported and their layers left out, as are vector fields
// whose three rasters differ in size, place or no-data value (a second line
// says which raster and what; a NaN no-data value matches any). A vector file
// OGR cannot open stops the loading at once and gives false: the viewer then
// ends with status 1. The layer records are moved out of scene.layers (they
// own GL objects once built, so there is one of each); the rest is kept.
bool loadScene(SceneDescription& scene, ViewerContext& ctx);
