// The map furniture laid over a captured image: the legends, the scale bar
// and the north arrow, each built at the image's enlargement factor.
#pragma once

#include "model/context.h"
#include "output/image_capture.h"

// Without a "legend" line, scale bar or north arrow exactly compositeLegend.
// Otherwise both legends (the second with "legend"), when the legend is on
// (key l), the scale bar (or one note why it is hidden) and the north arrow,
// opaque, where layoutMapFurniture puts them.
void compositeMapFurniture(ViewerContext& ctx, int factor, CapturedImage& image);
