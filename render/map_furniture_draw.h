// The map furniture in the window: the legends from their window-scale
// images, the scale bar and the north arrow built for the frame just drawn.
// Images get theirs composited after capture (output/map_furniture_composite.h).
#pragma once

#include "model/context.h"

// The legend (and with "legend" the second one) in their corner of the
// current viewport, when present and on (key l); in a viewport too small for
// one, made to fit as an image of that size gets it. Called by drawFrame.
void drawWindowLegends(const ViewState& view);

// The scale bar (or one note why it is hidden) and the north arrow of the
// camera's view, at window scale, over the current viewport; nothing unless
// the scene or options ask for them. Uses no matrices.
void drawWindowFurniture(ViewerContext& ctx);
