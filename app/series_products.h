// What the first tif_dir's series holds at a point (the hydrograph) and over
// every cell (the envelope), taken as the series is drawn: the scene's
// threshold, stacked on the base grid when the series says "add". Shared by
// the viewer's keys h and x and vemo-render's --csv and --envelope.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/series_preparation.h"
#include "model/context.h"
#include "readers/envelope.h"
#include "readers/hydrograph.h"
#include "readers/series_time.h"

// One row per file of the first tif_dir (names of its folder, in order) at
// the absolute point (x, y). Needs a tif_dir.
std::vector<HydrographRow> seriesHydrograph(const ViewerContext& ctx, const std::vector<std::string>& names,
                                            double x, double y);

// What the hydrograph's heights are: "stacked height" for an "add" series
// over a base grid or a mesh series of water, else "value". Needs a tif_dir
// or a mesh series.
std::string hydrographQuantity(const ViewerContext& ctx);

// Key h's files for the point (x, y): <dir>/hydrograph_<x>_<y>.csv and .png,
// x and y with two decimals. True with `written` naming both (and, in
// brackets, why the plot has no text when no font was found); false with a
// one-line error.
// With the series' times the CSV gets its time column and the plot's x axis
// is time (output/hydrograph_writer.h).
bool writeHydrographFiles(const ViewerContext& ctx, const std::vector<HydrographRow>& rows,
                          const std::string& dir, double x, double y, std::string& written, std::string& error,
                          const SeriesTimes* times = nullptr);

// The envelope of the first tif_dir's series over its threshold
// (readers/envelope.h). Needs a tif_dir.
bool seriesEnvelope(const ViewerContext& ctx, const std::vector<std::string>& names, EnvelopeResult& envelope,
                    std::string& error, FILE* messages);

// The envelope's maximum as the cells of a grid (south row first, placed by
// the series' first file, no-data envelopeMaximumNoData). False with a
// one-line error when there is no memory for them.
bool envelopeMaximumCells(const EnvelopeResult& envelope, RasterCells& cells, std::string& error);

// The seconds of each step the envelope counts (stepSeconds[k] for step k +
// 1): the times of the names it took, those it skipped left out.
std::vector<double> envelopeStepSeconds(const EnvelopeResult& envelope, const std::vector<std::string>& names,
                                        const SeriesTimes& times);
