// A small picture of a hydrograph: a height or value over step, with axes, tick labels
// and a title set in the distribution's DejaVu font (geometry/text_raster.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/text_raster.h"

struct PlotPoint {
    double step = 0;  // the x value: the step, or a time
    bool valid = false;  // no-data points break the line
    double value = 0;
};

// A width x height opaque white image (at least 160 x 120) with the points
// joined by a blue line, the axes in black, the first and last step under
// the x axis, the lowest and highest value beside the y axis, the y axis
// named by `quantity` (what the points are, e.g. "stacked height") and the
// title above. Without a font (empty) the text is left out; `error` then names the
// font files looked for. Points with no valid value still set the x range.
// The x axis is named and its two ends written as `xAxis` says.
struct PlotXAxis {
    std::string name = "step";
    std::function<std::string(double)> text;  // empty: the number, 4 significant digits
};
RgbaImage plotHydrograph(const std::vector<PlotPoint>& points, const std::string& title,
                         const std::string& quantity, int width, int height,
                         const std::vector<std::string>& fontCandidates, std::string& error,
                         const PlotXAxis& xAxis = {});
