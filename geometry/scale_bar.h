// A scale bar: the round ground length it shows and its image. Map units are
// taken as metres (a projected coordinate system).
#pragma once

#include <string>
#include <vector>

#include "geometry/legend_image.h"
#include "geometry/text_raster.h"

// Longest bar at scale 1, in pixels; at most a third of the image's width.
constexpr int kScaleBarMaxPixels = 150;

struct ScaleBarLength {
    double metres = 0;  // 1, 2 or 5 x 10^k; 0 when no length fits
    int pixels = 0;     // metres x pixelsPerMetre, rounded
    std::string text;   // "500 m", "2 km", "0.5 m"
};

// The longest round length (1, 2 or 5 x 10^k metres) whose bar is at most
// maxPixels long at pixelsPerMetre; nothing (pixels 0) for a scale or a
// length that is not positive and finite or a bar under 1 pixel.
ScaleBarLength roundScaleBarLength(double pixelsPerMetre, int maxPixels);

// Lengths of 1000 m and more in km, shorter ones in m, with no trailing
// zeros: 500 -> "500 m", 2000 -> "2 km", 0.5 -> "0.5 m", 1500 -> "1.5 km".
std::string scaleBarText(double metres);

struct ScaleBarImage {
    RgbaImage image;
    PixelBox bar;       // the bar itself: its top and bottom rows are ink over exactly length.pixels columns
    std::string error;  // no font: the bar is drawn without its text
};

// Height of every scale bar image at scale (the same whatever its length).
int scaleBarImageHeight(double scale);

// At scale 1: padding 6, the length's text 12 px high centred over the bar,
// the bar 6 px high: an ink outline, its left half ink, its right half
// white, on the legends' light grey panel; every size times scale (clamped
// to 0.25..16), rounded. Opaque.
ScaleBarImage buildScaleBarImage(const ScaleBarLength& length, double scale,
                                 const std::vector<std::string>& fontCandidates);
