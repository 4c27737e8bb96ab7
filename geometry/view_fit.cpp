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
    // Right is horizontal and set by the heading alone, so that a view
    // straight down keeps the heading's direction at the frame's top; up is
    // right x forward.
    axes.right[0] = std::sin(a);
    axes.right[1] = -std::cos(a);
    axes.right[2] = 0;
    axes.up[0] = axes.right[1] * axes.forward[2] - axes.right[2] * axes.forward[1];
    axes.up[1] = axes.right[2] * axes.forward[0] - axes.right[0] * axes.forward[2];
    axes.up[2] = axes.right[0] * axes.forward[1] - axes.right[1] * axes.forward[0];
    return axes;
}

namespace {

// A corner relative to the box's centre in the camera's axes: r right, u up,
// f forward.
struct CameraPoint {
    double r, u, f;
};

// The offset along one frame axis that centres the corners' projections on
// it, for an eye `c` along the view: the projection (s - offset) / (f - c)
// falls as the offset grows, so the sum of its least and greatest does too,
// and is zero somewhere between the least and greatest s.
double centringOffset(const CameraPoint* points, int count, double c, bool across) {
    double low = 1e300, high = -1e300;
    for (int k = 0; k < count; ++k) {
        const double s = across ? points[k].r : points[k].u;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    for (int step = 0; step < 200 && low < high; ++step) {
        const double mid = low + (high - low) / 2;
        if (mid <= low || mid >= high) break;
        double least = 1e300, greatest = -1e300;
        for (int k = 0; k < count; ++k) {
            const double s = across ? points[k].r : points[k].u;
            const double projected = (s - mid) / (points[k].f - c);
            least = std::min(least, projected);
            greatest = std::max(greatest, projected);
        }
        if (least + greatest > 0) low = mid;
        else high = mid;
    }
    return low + (high - low) / 2;
}

struct Placement {
    double a = 0, b = 0;  // the eye's offset right and up
    double reach = 0;     // the corners' farthest projection, 1 at the frame's edge (within fill)
};

// The eye `c` along the view, centred both ways, and how far out its
// projections reach.
Placement placeAt(const CameraPoint* points, int count, double c, double tanH, double tanV) {
    Placement place;
    place.a = centringOffset(points, count, c, true);
    place.b = centringOffset(points, count, c, false);
    for (int k = 0; k < count; ++k) {
        const double depth = points[k].f - c;
        place.reach = std::max(place.reach, std::fabs(points[k].r - place.a) / (depth * tanH));
        place.reach = std::max(place.reach, std::fabs(points[k].u - place.b) / (depth * tanV));
    }
    return place;
}

}  // namespace

namespace {

struct FrameBasis {
    CameraPoint points[8];
    ViewAxes axes;
    double centre[3];
    double nearestCorner = 0, size = 0;
};

// The eye's distance along the view (c) and offsets for a fill.
struct Fit {
    Placement place;
    double c = 0;
};

Fit fitAtFill(const FrameBasis& basis, const FitRequest& request, double fill) {
    const double tanV = fill * std::tan(request.verticalFov * kPi / 360);
    const double tanH = tanV * request.width / request.height;
    // The box's projection is centred in the frame both ways, and its wider
    // side (for the frame's aspect) reaches `fill` of the frame: the eye's
    // distance along the view found by halving, as the reach grows the
    // nearer the eye comes, and the offsets that centre it for each distance
    // likewise. Far enough: the eye behind the nearest corner by a distance
    // at which the box's reach is below 1; near: at the nearest corner.
    const CameraPoint* points = basis.points;
    double farC = basis.nearestCorner - basis.size, nearC = basis.nearestCorner;
    for (int grow = 0; grow < 200 && placeAt(points, 8, farC, tanH, tanV).reach > 1; ++grow)
        farC = basis.nearestCorner - (basis.nearestCorner - farC) * 2;
    for (int step = 0; step < 200; ++step) {
        const double mid = farC + (nearC - farC) / 2;
        if (mid <= farC || mid >= nearC) break;
        if (placeAt(points, 8, mid, tanH, tanV).reach > 1) nearC = mid;
        else farC = mid;
    }
    return Fit{placeAt(points, 8, farC, tanH, tanV), farC};
}

struct Pixel {
    double x, y;
};

double cross(const Pixel& o, const Pixel& a, const Pixel& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the corners as the frame shows them, in its pixels.
std::vector<Pixel> projectedHull(const FrameBasis& basis, const FitRequest& request, const Fit& fit) {
    const double tanV = std::tan(request.verticalFov * kPi / 360);
    const double tanH = tanV * request.width / request.height;
    std::vector<Pixel> pixels;
    for (const CameraPoint& point : basis.points) {
        const double depth = point.f - fit.c;
        const double x = (point.r - fit.place.a) / (depth * tanH), y = (point.u - fit.place.b) / (depth * tanV);
        pixels.push_back({(1 + x) * request.width / 2, (1 - y) * request.height / 2});
    }
    std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::vector<Pixel> hull(2 * pixels.size());
    size_t k = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pixels[i]) <= 0) --k;
        hull[k++] = pixels[i];
    }
    for (size_t i = pixels.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pixels[i]) <= 0) --k;
        hull[k++] = pixels[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// Whether the convex polygon and the rectangle share a point: no axis
// separates them, of the rectangle's two and the polygon's edge normals.
bool overlaps(const std::vector<Pixel>& hull, const FrameRect& rect) {
    if (hull.empty()) return false;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Pixel& p : hull) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (maxX < rect.left || minX > rect.right || maxY < rect.top || minY > rect.bottom) return false;
    const Pixel corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                              {rect.left, rect.bottom}};
    for (size_t i = 0; i < hull.size(); ++i) {
        const Pixel& a = hull[i];
        const Pixel& b = hull[(i + 1) % hull.size()];
        const double nx = b.y - a.y, ny = a.x - b.x;  // points away from a hull wound either way
        double polygonLow = 1e300, polygonHigh = -1e300, rectLow = 1e300, rectHigh = -1e300;
        for (const Pixel& p : hull) {
            const double d = (p.x - a.x) * nx + (p.y - a.y) * ny;
            polygonLow = std::min(polygonLow, d), polygonHigh = std::max(polygonHigh, d);
        }
        for (const Pixel& p : corners) {
            const double d = (p.x - a.x) * nx + (p.y - a.y) * ny;
            rectLow = std::min(rectLow, d), rectHigh = std::max(rectHigh, d);
        }
        if (rectHigh < polygonLow || rectLow > polygonHigh) return false;
    }
    return true;
}

// A pixel's room round each rectangle: pixels are lit by their centres and
// images larger than the frame round their furniture's sizes.
bool clearOf(const std::vector<Pixel>& hull, const std::vector<FrameRect>& rects) {
    for (const FrameRect& rect : rects)
        if (overlaps(hull, FrameRect{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1})) return false;
    return true;
}

}  // namespace

FittedView fitView(const FitRequest& request) {
    FittedView view;
    const ViewBox& box = request.box;
    const bool finite = std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
                        std::isfinite(box.maxY) && std::isfinite(box.minZ) && std::isfinite(box.maxZ);
    if (!finite || request.width <= 0 || request.height <= 0 || !(request.fill > 0) ||
        !(box.maxX >= box.minX && box.maxY >= box.minY && box.maxZ >= box.minZ) ||
        (box.maxX == box.minX && box.maxY == box.minY) || !std::isfinite(request.heading))
        return view;
    // Upside down, or straight up (from below the box): no fit.
    const double cosPitch = std::cos(request.pitch * kPi / 180), sinPitch = std::sin(request.pitch * kPi / 180);
    if (!(cosPitch > -1e-9) || (cosPitch < 1e-9 && sinPitch > 0)) return view;
    FrameBasis basis;
    basis.axes = viewAxes(request.heading, request.pitch);
    const ViewAxes& axes = basis.axes;

    const double centre[3] = {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, (box.minZ + box.maxZ) / 2};
    const double half[3] = {(box.maxX - box.minX) / 2, (box.maxY - box.minY) / 2, (box.maxZ - box.minZ) / 2};
    const double inf = std::numeric_limits<double>::infinity();
    basis.nearestCorner = inf;
    for (int k = 0; k < 8; ++k) {
        const double p[3] = {(k & 1 ? 1 : -1) * half[0], (k & 2 ? 1 : -1) * half[1], (k & 4 ? 1 : -1) * half[2]};
        basis.points[k] = {dot(p, axes.right), dot(p, axes.up), dot(p, axes.forward)};
        basis.nearestCorner = std::min(basis.nearestCorner, basis.points[k].f);
        basis.size = std::max(basis.size, std::sqrt(dot(p, p)));
    }
    double fill = request.fill;
    Fit fit = fitAtFill(basis, request, fill);
    // Kept clear by a smaller fill, centred as before: of the rules that keep
    // the domain in the frame's middle this one loses least, as it shrinks
    // the domain only until its outline (not a whole band of the frame)
    // clears the rectangles. The shrinking outline leaves a rectangle once
    // and for all, so halving finds the greatest fill that clears them.
    std::vector<FrameRect> rects;
    for (const FrameRect& rect : request.keepClear) {
        const bool overCentre = rect.left <= request.width / 2.0 && rect.right >= request.width / 2.0 &&
                                rect.top <= request.height / 2.0 && rect.bottom >= request.height / 2.0;
        if (!overCentre && rect.right > rect.left && rect.bottom > rect.top) rects.push_back(rect);
    }
    if (!rects.empty() && !clearOf(projectedHull(basis, request, fit), rects)) {
        double low = fill / 2, high = fill;
        while (low > 1e-3 && !clearOf(projectedHull(basis, request, fitAtFill(basis, request, low)), rects))
            high = low, low /= 2;
        if (low > 1e-3) {
            for (int step = 0; step < 30; ++step) {
                const double mid = (low + high) / 2;
                if (clearOf(projectedHull(basis, request, fitAtFill(basis, request, mid)), rects)) low = mid;
                else high = mid;
            }
            fill = low;
            fit = fitAtFill(basis, request, fill);
        }
    }
    const Placement& place = fit.place;
    const double farC = fit.c;
    double eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = place.a * axes.right[i] + place.b * axes.up[i] + farC * axes.forward[i];
    view.nearest = inf;
    view.farthest = -inf;
    for (const CameraPoint& point : basis.points) {
        view.nearest = std::min(view.nearest, point.f - farC);
        view.farthest = std::max(view.farthest, point.f - farC);
    }
    view.x = centre[0] + eye[0];
    view.y = centre[1] + eye[1];
    view.z = centre[2] + eye[2];
    view.fill = fill;
    view.ok = view.nearest > 0 && std::isfinite(view.farthest) && place.reach <= 1;
    return view;
}
