// The parts of a window the map furniture covers, for a view fitted to the
// data to keep clear of them.
#pragma once

#include <vector>

#include "geometry/legend_image.h"
#include "model/context.h"

// The boxes the window of width x height pixels (and, scaled by their
// factor, its images) draws the legends in while they are shown, and the
// north arrow in when it is on, laid out as the window lays them out. The
// scale bar is left out: its length follows the view being fitted.
std::vector<PixelBox> furnitureClearance(const ViewerContext& ctx, int width, int height);
