// The colour legend of a layer coloured by value, as an RGBA image the
// program composites over the frame (and over screenshots, scaled with them).
#pragma once

#include <string>
#include <vector>

#include "model/colour_ramp.h"
#include "geometry/text_raster.h"

// Round tick values inside [min, max] (either order): all multiples of one
// step of 1, 2 or 5 times a power of ten, the smallest such step that gives at
// most maxCount ticks. Empty when maxCount < 1 or a bound or the span is not
// finite; min == max gives that one value. Values are exact decimals as far
// as doubles allow (0.3, not 0.30000000000000004), zero is +0.
std::vector<double> niceTicks(double min, double max, int maxCount);

// A value as a legend shows it: at most four significant digits for
// magnitudes 0.001 to 99999, otherwise three in exponent form; no trailing
// zeros, no "-0".
std::string legendNumber(double value);

// A tick label: decimals enough for step (a niceTicks step), no more.
std::string tickLabel(double value, double step);

struct PixelBox {
    int left = 0, top = 0, width = 0, height = 0;
};

struct LegendImage {
    RgbaImage image;
    PixelBox title;  // where the label's text is (empty without label or font)
    PixelBox bar;    // the colour bar: its top row is max, its bottom row min
    std::vector<int> tickRows;       // rows (in the image) of the labelled ticks, min and max included
    std::vector<std::string> tickTexts;
    std::string error;  // set when no font was found: the legend then has no text
};

// Layout at scale 1, in pixels; every size is multiplied by scale (a 4 x
// screenshot gets a 4 x legend) and rounded:
//   padding 8, title 14 px text, colour bar 18 x 200, tick marks 5 long,
//   tick labels 12 px text, right of the bar. A title wider than the bar
//   with its tick labels, and than 150, wraps between words into at most
//   three lines of that width (textLines; its own line breaks start new
//   lines); what does not fit is cut off.
// The bar shows the ramp from entry 255 at the top to entry 0 at the bottom;
// bar row r of H rows shows entry round((H - 1 - r) / (H - 1) x 255), so its
// colours are rampColour's for the values the rows stand for. min and max are
// labelled at the bar's ends, and niceTicks(min, max, 6) between them where
// they do not crowd the end labels. The top row stands for max and the bottom
// row for min also when min > max (the ramp then runs the other way in the
// data and in the bar alike). min == max (or a range that is not finite)
// gives a bar of the middle colour with one label in its middle, as every
// cell then has that colour. The background is light grey at alpha 200, text
// and tick marks near-black and opaque. scale is clamped to 0.25..16. Same
// inputs, same pixels.
LegendImage buildLegendImage(const ColourRamp& ramp, double min, double max, const std::string& label,
                             double scale);

// The same at most maxWidth x maxHeight pixels, so that it is never cut:
// the legend as above when it fits; else with a shorter bar (down to 24
// rows at scale 1, with proportionally fewer round ticks, 6 x its height /
// the usual height); else the whole legend at a smaller scale, down to 0.25.
// A room too small even for that gives an empty image (nothing drawn) with
// error set.
LegendImage buildLegendImageToFit(const ColourRamp& ramp, double min, double max, const std::string& label,
                                  double scale, int maxWidth, int maxHeight);

// The room kept between the map furniture and the image's edges, and between
// its pieces: round(10 x scale), scale clamped to 0.25..16.
int furnitureMargin(double scale);

// The same with the font looked for in fontCandidates (tests, other systems).
LegendImage buildLegendImageWithFonts(const ColourRamp& ramp, double min, double max, const std::string& label,
                                      double scale, const std::vector<std::string>& fontCandidates);
