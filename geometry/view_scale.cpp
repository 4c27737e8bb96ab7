/*
 * Works out a scale bar for the centre of the view. planScaleBar casts the camera's centre ray
 * against the drawn surfaces. scaleBarAtCentre turns the depth of that hit into metres per pixel
 * and picks a round bar length. It then judges, taking the ground as level through the centre
 * point, whether one scale holds over the bar. noteScaleBar prints why a bar is hidden, once for
 * each hidden spell.
 */
#include "geometry/view_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/surface_pick.h"
#include "model/messages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Formats a fraction as a whole percent, so 0.234 gives "23 %".
std::string percent(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", 100 * fraction);
    return text;
}

}  // namespace

ScaleBarPlan scaleBarAtCentre(double depth, double pitchDegrees, int imageWidth, int imageHeight, double scale) {
    ScaleBarPlan plan;
    // The negated comparisons also catch a NaN depth, which planScaleBar passes when the ray meets
    // nothing.
    if (!(depth > 0) || !std::isfinite(depth) || !std::isfinite(pitchDegrees) || imageWidth < 1 || imageHeight < 1) {
        plan.hiddenBecause = "the centre of the view shows no ground";
        return plan;
    }
    // Half of the viewer's fixed 60-degree vertical field of view.
    const double tanHalf = std::tan(30.0 * kPi / 180);
    // For depth 1000 on a frame 1000 pixels high: 2 x 1000 x 0.577 / 1000, about 1.155 metres per
    // pixel.
    plan.metresPerPixel = 2 * depth * tanHalf / imageHeight;
    // The scale is clamped to 0.25..16 before it multiplies kScaleBarMaxPixels, and the bar never
    // exceeds a third of the width.
    const int longest = std::min(static_cast<int>(std::lround(kScaleBarMaxPixels * std::clamp(scale, 0.25, 16.0))),
                                 imageWidth / 3);
    plan.length = roundScaleBarLength(1 / plan.metresPerPixel, longest);
    if (plan.length.pixels < 1) {
        plan.hiddenBecause = "no round length fits the view";
        return plan;
    }
    // Rows s (as the tangent of their angle off the centre, upwards
    // positive) see the level ground at depth x q / (q - s c).
    const double p = pitchDegrees * kPi / 180;
    // q is the sine of the downward pitch and c its cosine, so pitch -45 gives q = c = 0.707.
    const double q = -std::sin(p), c = std::cos(p);
    // For a 200-pixel bar in a 1000-pixel height: 0.2 x 0.577 gives s = 0.1155.
    const double s = (plan.length.pixels / 2.0) / (imageHeight / 2.0) * tanHalf;
    // At or below zero, the row half a bar above the centre looks at or over the horizon, where no
    // ground depth exists.
    if (!(q - s * c > 0)) {
        plan.hiddenBecause = "the view is too oblique for one scale (the horizon is near its centre)";
        return plan;
    }
    // This is the difference of the depth factors q/(q - sc) - q/(q + sc). With the numbers above
    // it is 0.1155 / 0.493, about 0.234, under 1/3, so the bar is shown.
    const double variation = 2 * q * s * c / ((q - s * c) * (q + s * c));
    if (!(variation <= kScaleBarLargestVariation)) {
        plan.hiddenBecause = "the view is too oblique for one scale (it changes by " + percent(variation) +
                             " over the bar's length, more than " + percent(kScaleBarLargestVariation) + ")";
        return plan;
    }
    plan.shown = true;
    return plan;
}

ScaleBarPlan planScaleBar(const ViewerContext& ctx, int imageWidth, int imageHeight, double scale) {
    const Camera& camera = ctx.camera;
    const double h = camera.heading * kPi / 180, p = camera.pitch * kPi / 180;
    // Heading is clockwise from +y and pitch is up from the horizontal.
    const double forward[3] = {std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p)};
    // Heights are drawn exaggerated about the lowest point: the ray is
    // squeezed back into the stored heights, which keeps its parameter.
    const double e = ctx.view.exaggeration, low = ctx.view.lowestZ;
    // An exaggeration of 1, or one that is not positive and finite, leaves the ray unscaled.
    const bool squeezed = e != 1 && e > 0 && std::isfinite(e);
    Ray ray;
    ray.ox = camera.x;
    ray.oy = camera.y;
    ray.oz = squeezed ? low + (camera.z - low) / e : camera.z;
    ray.dx = forward[0];
    ray.dy = forward[1];
    ray.dz = squeezed ? forward[2] / e : forward[2];
    const SurfaceHit hit = pickDrawnSurface(ctx, ray);
    // The forward vector has length 1: the ray parameter is the depth.
    return scaleBarAtCentre(hit.hit ? hit.t : NAN, camera.pitch, imageWidth, imageHeight, scale);
}

// A shown bar clears the flag, so the next hidden one prints its reason again.
void noteScaleBar(MapFurniture& furniture, const ScaleBarPlan& plan) {
    if (plan.shown) {
        furniture.scaleBarNoteGiven = false;
        return;
    }
    if (furniture.scaleBarNoteGiven) return;
    furniture.scaleBarNoteGiven = true;
    emitMessage(MessageKind::Problem, "scale bar hidden: %s\n", plan.hiddenBecause.c_str());
}
