// Colour by value: a 256-entry colour table and the lookup of a value in it.
//
// The ColourRamp record itself is in model/colour_ramp.h. The built-in
// tables are computed from a few anchor colours, interpolated in CIELAB so
// equal steps in value look like equal steps in colour.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/colour_ramp.h"

// Colour of value over [min, max]: values below min take entry 0, above max
// entry 255, in between the nearest of the 256 entries (linear in value).
// min > max turns the ramp around. min == max, or a range that is not finite,
// gives the middle entry (128) for every finite value. NaN gives noDataColour
// (the caller checks noDataTransparent to leave the cell out).
Rgb rampColour(const ColourRamp& ramp, double value, double min, double max);

// Entry index (0..255) that rampColour picks for a value that is not NaN.
int rampIndex(double value, double min, double max);

// Where a value that is not NaN lies on the ramp, not clamped to it: 0 at min,
// 1 at max (0.5 where rampColour gives the middle entry), so that it can be
// interpolated across a face like the value itself and looked up per pixel as
// entry round(clamp(t, 0, 1) x 255), which is rampIndex. Held within
// +-kRampCoordinateLimit, so an infinite value stays a number.
constexpr double kRampCoordinateLimit = 1e6;
double rampCoordinate(double value, double min, double max);

// Built-in ramps: "viridis" (sequential, general), "depth" (light to dark
// blue, for water depths), "diverging" (blue - light grey - red, for
// differences around a middle value), "elevation" (green lowland through
// tan and brown to near-white peaks). Names are exact and lower case;
// anything else gives nothing. builtInRampNames() lists them.
std::optional<ColourRamp> findBuiltInRamp(const std::string& name);

// An anchor of a ramp: position 0..1 along it and its sRGB colour.
struct RampAnchor {
    double position;
    Rgb colour;
};

// 256 entries from anchors sorted by position (at least one), interpolated in
// CIELAB between neighbours and held at the end colours outside them.
std::array<Rgb, 256> rampFromAnchors(const std::vector<RampAnchor>& anchors);
