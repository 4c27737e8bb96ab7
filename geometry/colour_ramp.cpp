#include "geometry/colour_ramp.h"

#include <algorithm>
#include <cmath>

namespace {

struct Lab {
    double l, a, b;
};

// sRGB (D65) and CIELAB as the CIE and IEC 61966-2-1 define them.
const double whiteX = 0.95047, whiteY = 1.0, whiteZ = 1.08883;

double toLinear(uint8_t component) {
    double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t fromLinear(double c) {
    c = std::clamp(c, 0.0, 1.0);
    double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
}

double labF(double t) {
    const double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

double labFInverse(double t) {
    const double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

Lab toLab(Rgb c) {
    double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    double fx = labF(x / whiteX), fy = labF(y / whiteY), fz = labF(z / whiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Rgb fromLab(const Lab& lab) {
    double fy = (lab.l + 16) / 116;
    double x = whiteX * labFInverse(fy + lab.a / 500);
    double y = whiteY * labFInverse(fy);
    double z = whiteZ * labFInverse(fy - lab.b / 200);
    double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {fromLinear(r), fromLinear(g), fromLinear(b)};
}

// Viridis at ten equally spaced positions, as published with the map.
const std::vector<RampAnchor> viridisAnchors = {
    {0 / 9.0, {68, 1, 84}},    {1 / 9.0, {72, 40, 120}},  {2 / 9.0, {62, 73, 137}},
    {3 / 9.0, {49, 104, 142}}, {4 / 9.0, {38, 130, 142}}, {5 / 9.0, {31, 158, 137}},
    {6 / 9.0, {53, 183, 121}}, {7 / 9.0, {110, 206, 88}}, {8 / 9.0, {181, 222, 43}},
    {9 / 9.0, {253, 231, 37}},
};

// Shallow water nearly white, deep water dark blue; lightness falls steadily
// so depth reads from brightness alone (also in grey print).
const std::vector<RampAnchor> depthAnchors = {
    {0.0, {236, 246, 252}}, {0.35, {142, 196, 226}}, {0.7, {45, 118, 184}}, {1.0, {10, 40, 100}}};

// Two hues of equal lightness at the ends and a light neutral middle, so the
// sign of a difference is the hue and its size the distance from grey.
const std::vector<RampAnchor> divergingAnchors = {
    {0.0, {50, 80, 190}}, {0.5, {222, 222, 222}}, {1.0, {185, 20, 40}}};

// Lowland green, foothill tan, mountain brown, snow.
const std::vector<RampAnchor> elevationAnchors = {
    {0.0, {40, 110, 60}},   {0.25, {130, 170, 90}}, {0.5, {220, 205, 140}},
    {0.75, {150, 105, 65}}, {1.0, {245, 245, 245}},
};

struct BuiltIn {
    const char* name;
    const std::vector<RampAnchor>* anchors;
};

const BuiltIn builtIns[] = {
    {"viridis", &viridisAnchors},
    {"depth", &depthAnchors},
    {"diverging", &divergingAnchors},
    {"elevation", &elevationAnchors},
};

}  // namespace

std::array<Rgb, 256> rampFromAnchors(const std::vector<RampAnchor>& anchors) {
    std::array<Rgb, 256> entries{};
    if (anchors.empty()) return entries;
    size_t next = 0;
    for (int i = 0; i < 256; ++i) {
        double t = i / 255.0;
        while (next < anchors.size() && anchors[next].position < t) ++next;
        if (next == 0) {
            entries[i] = anchors.front().colour;
        } else if (next == anchors.size()) {
            entries[i] = anchors.back().colour;
        } else {
            const RampAnchor& low = anchors[next - 1];
            const RampAnchor& high = anchors[next];
            double span = high.position - low.position;
            double f = span > 0 ? (t - low.position) / span : 1.0;
            // An anchor is hit exactly: no round trip through CIELAB.
            if (f >= 1) {
                entries[i] = high.colour;
                continue;
            }
            Lab a = toLab(low.colour), b = toLab(high.colour);
            entries[i] = fromLab({a.l + f * (b.l - a.l), a.a + f * (b.a - a.a), a.b + f * (b.b - a.b)});
        }
    }
    return entries;
}

double rampCoordinate(double value, double min, double max) {
    double span = max - min;
    double t = 0.5;
    if (std::isfinite(span) && span != 0) t = (value - min) / span;
    if (std::isnan(t)) t = 0.5;  // an infinite value over an infinite bound
    return std::clamp(t, -kRampCoordinateLimit, kRampCoordinateLimit);
}

int rampIndex(double value, double min, double max) {
    const double t = std::clamp(rampCoordinate(value, min, max), 0.0, 1.0);
    return static_cast<int>(std::lround(t * 255));
}

Rgb rampColour(const ColourRamp& ramp, double value, double min, double max) {
    if (std::isnan(value)) return ramp.noDataColour;
    return ramp.entries[static_cast<size_t>(rampIndex(value, min, max))];
}

std::optional<ColourRamp> findBuiltInRamp(const std::string& name) {
    for (const BuiltIn& builtIn : builtIns) {
        if (name != builtIn.name) continue;
        ColourRamp ramp;
        ramp.name = name;
        ramp.entries = rampFromAnchors(*builtIn.anchors);
        return ramp;
    }
    return std::nullopt;
}
