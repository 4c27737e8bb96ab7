// The camera as scene lines ("pos ..." and "angles ..."), ready to paste into
// a scene file, and the files key v writes them to.
#pragma once

#include <string>

#include "model/context.h"

// Two lines, "pos X Y Z\n" and "angles H P\n", in map coordinates with every
// digit a double needs to be read back exactly. The values a scene reads
// otherwise (z = 0: on the highest point; x or y = -1: no position) are
// written one step of a double aside.
std::string viewSceneLines(const Camera& camera, double sceneOriginX, double sceneOriginY);

// The first "<outDir>/view_N.txt" (N from 0) that names nothing.
std::string nextViewPath(const std::string& outDir);

// Key v: prints the lines on standard output and writes them to the next
// view file of the first out_dir (without one, a note says so).
void reportView(const ViewerContext& ctx);
