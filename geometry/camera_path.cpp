#include "geometry/camera_path.h"

#include <algorithm>
#include <cmath>
#include <iterator>

double shorterTurn(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

namespace {

// The five interpolated quantities of a keyframe, as a vector.
constexpr int kParts = 5;

double part(const CameraKeyframe& k, int p) {
    switch (p) {
        case 0: return k.x;
        case 1: return k.y;
        case 2: return k.z;
        case 3: return k.heading;
        default: return k.pitch;
    }
}

// The heading wraps around; the pitch, within -90..90, does not (from 90 to
// -90 is a look down through the horizon, not over the top).
bool isHeading(int p) { return p == 3; }

// The change of part p from keyframe a to keyframe b: the heading along the shorter turn.
double change(const CameraKeyframe& a, const CameraKeyframe& b, int p) {
    return isHeading(p) ? shorterTurn(part(a, p), part(b, p)) : part(b, p) - part(a, p);
}

// The derivative of part p by key at keyframe i: the three-point one (exact
// for a parabola through the neighbours, whatever their spacing); one-sided
// at the ends.
double tangent(const std::vector<CameraKeyframe>& k, size_t i, int p) {
    const size_t last = k.size() - 1;
    if (last == 0) return 0;
    if (i == 0) return change(k[0], k[1], p) / (k[1].key - k[0].key);
    if (i == last) return change(k[last - 1], k[last], p) / (k[last].key - k[last - 1].key);
    const double hl = k[i].key - k[i - 1].key, hr = k[i + 1].key - k[i].key;
    const double sl = change(k[i - 1], k[i], p) / hl, sr = change(k[i], k[i + 1], p) / hr;
    return (sl * hr + sr * hl) / (hl + hr);
}

double wrapHeading(double h) {
    h = std::fmod(h, 360.0);
    if (h < 0) h += 360.0;
    return h >= 360.0 ? 0.0 : h;
}

void setPart(CameraPose& pose, int p, double value) {
    switch (p) {
        case 0: pose.x = value; break;
        case 1: pose.y = value; break;
        case 2: pose.z = value; break;
        case 3: pose.heading = wrapHeading(value); break;
        // The curve may swing past a vertical look at a keyframe (a climb to
        // 90 then held there): the camera stays vertical rather than turn over.
        default: pose.pitch = std::fmax(-90.0, std::fmin(90.0, value)); break;
    }
}

CameraPose poseOf(const CameraKeyframe& k) { return {k.x, k.y, k.z, k.heading, k.pitch}; }

}  // namespace

CameraPose cameraPoseAt(const CameraPath& path, double key) {
    const std::vector<CameraKeyframe>& k = path.keyframes;
    if (!(key > k.front().key)) return poseOf(k.front());
    if (!(key < k.back().key)) return poseOf(k.back());
    // The segment [i, i + 1] with k[i].key <= key < k[i + 1].key.
    const auto after = std::upper_bound(k.begin(), k.end(), key,
                                        [](double value, const CameraKeyframe& f) { return value < f.key; });
    const size_t i = static_cast<size_t>(std::distance(k.begin(), after)) - 1;
    if (key == k[i].key) return poseOf(k[i]);
    const double h = k[i + 1].key - k[i].key, t = (key - k[i].key) / h;
    const double t2 = t * t, t3 = t2 * t;
    const double h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    CameraPose pose;
    for (int p = 0; p < kParts; ++p) {
        // Relative to keyframe i, so that angles need no unwrapping.
        const double value = part(k[i], p) + h01 * change(k[i], k[i + 1], p) + h * (h10 * tangent(k, i, p) +
                                                                                  h11 * tangent(k, i + 1, p));
        setPart(pose, p, value);
    }
    return pose;
}
