// Where the camera stands so that a box of the scene fills the frame, seen
// at a given heading and pitch through the frame's perspective.
#pragma once

#include <vector>

// A box in absolute map coordinates; z as drawn (exaggeration applied).
struct ViewBox {
    double minX = 0, minY = 0, minZ = 0;
    double maxX = 0, maxY = 0, maxZ = 0;
};

// A rectangle of a frame's pixels: x from the left edge, y from the top.
struct FrameRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct FitRequest {
    ViewBox box;
    double heading = 0, pitch = -45;  // degrees, as the camera takes them
    int width = 1000, height = 1000;  // the frame's pixels (its aspect)
    double verticalFov = 60;          // degrees, the frame's perspective
    // The share of the frame's half-width and half-height the box may reach:
    // a little short of 1 keeps its edge off the frame's border pixels.
    double fill = 0.96;
    // Rectangles of the frame, in its pixels from its top-left corner, that
    // no part of the box may be drawn under (the legends).
    std::vector<FrameRect> keepClear;
};

struct FittedView {
    bool ok = false;
    double x = 0, y = 0, z = 0;         // the eye, absolute
    double nearest = 0, farthest = 0;   // depths of the box's corners along the view
    double fill = 0;                    // the fill taken: below the request's to keep rectangles clear
};

// The eye from which the box's eight corners project into a box centred in
// the frame both ways, reaching `fill` of it in width or in height (the
// nearest such eye). Straight down the heading's way is the frame's top. Not
// ok for a box without extent, a view straight up or upside down (a pitch
// beyond -90..90) or a frame without pixels.
// When the convex hull of the projected corners reaches into a rectangle to
// keep clear, the fit stays centred and takes the greatest smaller fill whose
// hull stays a pixel off every such rectangle; a rectangle over the frame's
// centre cannot be cleared so and is ignored.
FittedView fitView(const FitRequest& request);

// The unit view direction, right and up of a camera as the frame sets it up
// (heading clockwise from +y, pitch up from the horizontal; right is
// horizontal, up has no downward part).
struct ViewAxes {
    double forward[3], right[3], up[3];
};
ViewAxes viewAxes(double heading, double pitch);
