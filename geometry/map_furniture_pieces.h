// The scale bar and the north arrow of one view, as images at one scale: the
// window draws them at scale 1, images at their enlargement factor.
#pragma once

#include "geometry/legend_layout.h"
#include "geometry/view_scale.h"
#include "model/context.h"

struct FurniturePieces {
    ScaleBarPlan scaleBar;    // planned when the scale bar is on
    RgbaImage scaleBarImage;  // empty when off or hidden
    RgbaImage northImage;     // empty when off
};

// What ctx.view.furniture asks for, for an image of imageWidth x
// imageHeight pixels of the view at scale.
FurniturePieces buildFurniturePieces(const ViewerContext& ctx, int imageWidth, int imageHeight, double scale);

// The pieces' sizes into sizes (the legends' are left alone), with the
// scale bar's slot kept while it is on.
void addPieceSizes(const FurniturePieces& pieces, const MapFurniture& furniture, double scale,
                   FurnitureSizes& sizes);
