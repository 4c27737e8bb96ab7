// A north arrow that turns with the camera's heading. It shows where north
// lies seen from straight above: turned by the heading, whatever the pitch,
// and never foreshortened, so it reads the same in every view.
#pragma once

#include <string>
#include <vector>

#include "geometry/text_raster.h"

// The arrow's direction on screen in degrees clockwise from straight up,
// in [0, 360): a camera heading h (clockwise from north) turns north by -h.
// 0 for a heading that is not finite.
double northArrowAngle(double headingDegrees);

struct NorthArrowImage {
    RgbaImage image;
    std::string error;  // no font: the arrow is drawn without its "N"
};

// A square of 52 x scale pixels (scale clamped to 0.25..16) on the legends'
// light grey panel, opaque: a dart whose left half is ink and whose right
// half is white in an ink outline, and an "N" beyond its tip, all turned about the
// square's centre by angleDegrees clockwise. Edges are smoothed by 4 x 4
// samples per pixel; turning by a quarter turn gives the image turned by a
// quarter turn.
NorthArrowImage buildNorthArrowImage(double angleDegrees, double scale,
                                     const std::vector<std::string>& fontCandidates);
