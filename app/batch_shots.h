// Batch shots (key n): every GeoTIFF of a folder rendered in place of the
// last grid, and the image names shared with vemo-render.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/series_preparation.h"
#include "model/context.h"

struct TifName {
    std::string listed;  // as on disk: the file is opened under this name
    std::string kept;    // lower case: printed and used for the image name
};

// The names whose lower-case form ends in "tif", in order.
std::vector<TifName> keptTifNames(const std::vector<std::string>& names);

// The names minus those whose image name another, earlier name already takes
// (Depth.tif and depth.TIF both make shot_depth.tif.png): each left-out name
// gets one line "<folder>/<name> would write the same image as <earlier>:
// skipped" on the stream, so no image of a batch replaces another.
std::vector<TifName> withoutNameClashes(const std::vector<TifName>& names, const std::string& folder,
                                        FILE* messages);

// One file of a batch: the last grid's values and buffers released first (one
// result raster at a time), then the file prepared and installed in its place
// (app/series_grid.h: stacked when the source says "add", built in the last
// window with the index sets its display switches need). Needs a grid and a
// GL context.
GridLayer& loadBatchGrid(ViewerContext& ctx, const TifDirSource& source,
                         const std::string& listedName, BatchStepTimes* times = nullptr);

// Renders each GeoTIFF of the source's folder, in directory order, from the
// current view and writes "<outDir>/shot_<name>.png" per file; redraw (may
// be null) is called after each image so the window shows the file just written.
void renderTifDir(ViewerContext& ctx, const TifDirSource& source, const std::string& outDir,
                  void (*redraw)(ViewerContext&));

// Key n in a scene whose series are its mesh results (app/mesh_result_steps.h):
// every step shown from the current view and written to
// "<outDir>/shot_<file>_<step>.png"; the last step stays shown.
void renderMeshSteps(ViewerContext& ctx, const std::string& outDir, void (*redraw)(ViewerContext&));
