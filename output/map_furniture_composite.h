// The map furniture laid over a captured image: the legends, the scale bar
// and the north arrow, each built at the image's enlargement factor.
#pragma once

#include "model/context.h"
#include "output/captured_image.h"

// Without a "legend" line, scale bar or north arrow exactly compositeLegend.
// Otherwise both legends (the second with "legend"), when the legend is on
// (key l), the scale bar (or one note why it is hidden) and the north arrow,
// opaque, where layoutMapFurniture puts them.
void compositeMapFurniture(ViewerContext& ctx, int factor, CapturedImage& image);

// The legend built at scale factor, laid opaquely over the image's top-right
// corner (geometry/legend_composite.h); nothing when there is no visible legend.
// A legend too large for the image is made to fit (buildLegendImageToFit).
void compositeLegend(const LegendState& legend, int factor, CapturedImage& image);
