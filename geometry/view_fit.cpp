#include "geometry/view_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

ViewAxes viewAxes(double heading, double pitch) {
    ViewAxes axes{};
    const double a = kPi / 2 - heading * kPi / 180, p = pitch * kPi / 180;
    axes.forward[0] = std::cos(a) * std::cos(p);
    axes.forward[1] = std::sin(a) * std::cos(p);
    axes.forward[2] = std::sin(p);
    // forward x (0, 0, 1), normalised; then right x forward.
    const double horizontal = std::hypot(axes.forward[0], axes.forward[1]);
    if (horizontal > 0) {
        axes.right[0] = axes.forward[1] / horizontal;
        axes.right[1] = -axes.forward[0] / horizontal;
    }
    axes.right[2] = 0;
    axes.up[0] = axes.right[1] * axes.forward[2] - axes.right[2] * axes.forward[1];
    axes.up[1] = axes.right[2] * axes.forward[0] - axes.right[0] * axes.forward[2];
    axes.up[2] = axes.right[0] * axes.forward[1] - axes.right[1] * axes.forward[0];
    return axes;
}

FittedView fitView(const FitRequest& request) {
    FittedView view;
    const ViewBox& box = request.box;
    const bool finite = std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
                        std::isfinite(box.maxY) && std::isfinite(box.minZ) && std::isfinite(box.maxZ);
    if (!finite || request.width <= 0 || request.height <= 0 || !(request.fill > 0) ||
        !(box.maxX >= box.minX && box.maxY >= box.minY && box.maxZ >= box.minZ) ||
        (box.maxX == box.minX && box.maxY == box.minY))
        return view;
    const ViewAxes axes = viewAxes(request.heading, request.pitch);
    // Looking (nearly) straight down or up the frame's own up vector
    // degenerates: the picture has no defined heading.
    if (std::hypot(axes.forward[0], axes.forward[1]) < 1e-6) return view;

    const double tanV = request.fill * std::tan(request.verticalFov * kPi / 360);
    const double tanH = tanV * request.width / request.height;
    // Corners relative to the box's centre, in the camera's axes. Each side
    // of the frustum asks of the eye e (in the same axes: a right, b up, c
    // forward) one bound: tanH c - a <= mR, tanH c + a <= mL, tanV c - b <=
    // mT, tanV c + b <= mB, with m the least over the corners. The eye
    // farthest forward meets the tighter pair with equality, centred on it.
    const double centre[3] = {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, (box.minZ + box.maxZ) / 2};
    const double half[3] = {(box.maxX - box.minX) / 2, (box.maxY - box.minY) / 2, (box.maxZ - box.minZ) / 2};
    const double inf = std::numeric_limits<double>::infinity();
    double mR = inf, mL = inf, mT = inf, mB = inf;
    double corners[8][3];
    for (int k = 0; k < 8; ++k) {
        const double p[3] = {(k & 1 ? 1 : -1) * half[0], (k & 2 ? 1 : -1) * half[1], (k & 4 ? 1 : -1) * half[2]};
        const double r = dot(p, axes.right), u = dot(p, axes.up), f = dot(p, axes.forward);
        mR = std::min(mR, tanH * f - r);
        mL = std::min(mL, tanH * f + r);
        mT = std::min(mT, tanV * f - u);
        mB = std::min(mB, tanV * f + u);
        std::copy(p, p + 3, corners[k]);
    }
    const double a = (mL - mR) / 2, b = (mB - mT) / 2;
    const double c = std::min((mR + mL) / (2 * tanH), (mT + mB) / (2 * tanV));
    double eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = a * axes.right[i] + b * axes.up[i] + c * axes.forward[i];
    view.nearest = inf;
    view.farthest = -inf;
    for (const auto& corner : corners) {
        const double q[3] = {corner[0] - eye[0], corner[1] - eye[1], corner[2] - eye[2]};
        view.nearest = std::min(view.nearest, dot(q, axes.forward));
        view.farthest = std::max(view.farthest, dot(q, axes.forward));
    }
    view.x = centre[0] + eye[0];
    view.y = centre[1] + eye[1];
    view.z = centre[2] + eye[2];
    view.ok = view.nearest > 0 && std::isfinite(view.farthest);
    return view;
}
