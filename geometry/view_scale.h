// The scale of a perspective view at its centre: how many metres of ground
// one pixel spans there, and whether one scale bar can stand for the view.
#pragma once

#include <string>

#include "geometry/scale_bar.h"
#include "model/context.h"

// The scale bar is hidden when the ground distance per pixel half a bar's
// length above the view's centre and half a bar's length below it differ by
// more than this fraction of the distance per pixel at the centre.
constexpr double kScaleBarLargestVariation = 1.0 / 3;

struct ScaleBarPlan {
    bool shown = false;
    ScaleBarLength length;
    double metresPerPixel = 0;   // across the view, at its centre
    std::string hiddenBecause;   // why not shown
};

// The bar for an image imageWidth x imageHeight pixels large of the viewer's
// perspective (60 degrees vertically), whose centre ray meets the ground at
// `depth` map units along the view direction, pitch in degrees. A pixel at
// the centre spans 2 x depth x tan(30 degrees) / imageHeight across the view
// (the ground there runs level across it); the bar is at most
// kScaleBarMaxPixels x scale and a third of the width long. The ground is
// taken as level through the centre's point to judge the variation; the
// bar is hidden when it exceeds kScaleBarLargestVariation or when the row
// half a bar's length above the centre looks over the horizon.
ScaleBarPlan scaleBarAtCentre(double depth, double pitchDegrees, int imageWidth, int imageHeight, double scale);

// The same for the context's camera: the centre ray is met with the drawn
// surfaces (geometry/surface_pick.h) as drawn, exaggeration included; a ray
// that meets none hides the bar.
ScaleBarPlan planScaleBar(const ViewerContext& ctx, int imageWidth, int imageHeight, double scale);

// One line "scale bar hidden: <why>" the first time the bar is hidden, and
// again only after it has been shown in between (furniture.scaleBarNoteGiven).
void noteScaleBar(MapFurniture& furniture, const ScaleBarPlan& plan);
