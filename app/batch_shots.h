// Batch shots: every GeoTIFF of a folder rendered in place of the last grid.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/grid_geometry.h"
#include "model/context.h"
#include "model/scene_setup.h"

// Names (without folder) of the entries of a folder that are not folders, in
// the order the system lists them; empty when the folder cannot be listed.
std::vector<std::string> listFiles(std::string folder);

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

// A fresh record for the folder's file: path, colour, "add", style, and the
// display switches of looksLike (the scene's start mode for the series wins).
GridLayer seriesGridRecord(const TifDirSource& source, const std::string& listedName,
                           const GridLayer& looksLike);

// Frees the last grid's values and GL buffers and puts a fresh grid for the
// folder's file in its place, keeping its display switches. Needs a grid.
GridLayer& replaceLastGrid(ViewerContext& ctx, const TifDirSource& source,
                           const std::string& listedName);

// Seconds spent in each stage of one batch step, for the benchmark.
struct BatchStepTimes {
    double read = 0, stack = 0, build = 0;
};

// The part of a series file that needs no GL, so it may run on any thread:
// reads the file into grid (whose path, colour, style and switches are set),
// ranges an "auto" ramp over its own values and keeps them for colouring, and
// stacks it on base (may be null) when the source says "add".
void readSeriesGrid(GridLayer& grid, const TifDirSource& source, const GridLayer* base,
                    BatchStepTimes* times = nullptr);

// A series file made ready for upload off the GL thread: readSeriesGrid on
// the record (path, colour, style and display switches set), then the
// geometry its switches ask for inside the square.
struct PreparedSeriesGrid {
    GridLayer grid;
    GridGeometry geometry;
    WindowSquare square;
};
PreparedSeriesGrid prepareSeriesGrid(GridLayer record, const TifDirSource& source, const GridLayer* base,
                                     const WindowSquare& square);

// One file of a batch: replaces the last grid with the file, stacks it on the
// base grid when the source says "add", and builds it in the last window with
// the index sets its display switches need. Needs a grid and a GL context.
GridLayer& loadBatchGrid(ViewerContext& ctx, const TifDirSource& source,
                         const std::string& listedName, BatchStepTimes* times = nullptr);

// Renders each GeoTIFF of the source's folder from the current view and
// writes "<outDir>/shot_<name>.png" per file; redraw (may be null) is called
// after each image so the window shows the file just written.
void renderTifDir(ViewerContext& ctx, const TifDirSource& source, const std::string& outDir,
                  void (*redraw)(ViewerContext&));
