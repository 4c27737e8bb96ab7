// A series' values at a point written as CSV and as a small PNG plot, each
// complete under its final name or not at all.
#pragma once

#include <string>
#include <vector>

#include "model/layers.h"
#include "readers/hydrograph.h"
#include "readers/series_time.h"

// "file,step,value,stacked_height" and one row per entry: values as the
// shortest text that reads back as the same float, "no-data" where the file
// has none at the point (or is off it), "unreadable" for a file that could
// not be read. Written to a temporary file beside `path`, then renamed over
// it. False with a one-line error naming the path when it cannot be written.
// With the series' times (row step k is file k - 1 of them) a last column
// "time": the file's UTC instant (YYYY-MM-DDThh:mm:ssZ) with a calendar,
// else its seconds.
bool writeHydrographCsv(const std::vector<HydrographRow>& rows, const std::string& path, std::string& error,
                        const SeriesTimes* times = nullptr);

// The stacked heights (the values without a base) over the step as a
// 640 x 400 PNG (geometry/hydrograph_plot.h), its y axis named `quantity`,
// written through writePng. With the series' times the x axis is their time
// (first and last shown as a {time} label shows them) instead of the step.
bool writeHydrographPlot(const std::vector<HydrographRow>& rows, const std::string& title,
                         const std::string& quantity, const std::string& path, std::string& error,
                         const SeriesTimes* times = nullptr);
