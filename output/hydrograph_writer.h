// A series' values at a point written as CSV and as a small PNG plot, each
// complete under its final name or not at all.
#pragma once

#include <string>
#include <vector>

#include "model/layers.h"
#include "readers/hydrograph.h"

// "file,step,value,stacked_height" and one row per entry: values as the
// shortest text that reads back as the same float, "no-data" where the file
// has none at the point (or is off it), "unreadable" for a file that could
// not be read. Written to a temporary file beside `path`, then renamed over
// it. False with a one-line error naming the path when it cannot be written.
bool writeHydrographCsv(const std::vector<HydrographRow>& rows, const std::string& path, std::string& error);

// The stacked heights (the values without a base) over the step as a
// 640 x 400 PNG (geometry/hydrograph_plot.h), its y axis named `quantity`,
// written through writePng.
bool writeHydrographPlot(const std::vector<HydrographRow>& rows, const std::string& title,
                         const std::string& quantity, const std::string& path, std::string& error);
