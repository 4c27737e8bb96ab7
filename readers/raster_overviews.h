// Overviews for a raster drawn through level-of-detail tiles that has none:
// without them every distant tile reads all the cells under it, so they are
// built once (average of each block) and found again on every later open.
#pragma once

#include <cstdint>
#include <string>

// GDALProgressFunc's shape, so a caller needs no GDAL header: done from 0 to
// 1; returning 0 stops the build.
using OverviewProgressFunc = int (*)(double done, const char* message, void* arg);

// From this many cells on a raster without overviews gets them built. Below
// it a reduced read of the whole raster takes a few tens of milliseconds
// (bench/RESULTS.md), so building them would save no more than it costs.
constexpr int64_t kOverviewMinCells = int64_t{1} << 22;

struct OverviewRequest {
    int64_t minCells = kOverviewMinCells;
    OverviewProgressFunc progress = nullptr;
    void* progressArg = nullptr;
};

enum class OverviewOutcome {
    Present,       // band 1 has overviews (its own, a .ovr beside it, or built in the cache folder)
    Small,         // fewer cells than asked for: reduced reads stay quick without
    BuiltBeside,   // built now into "<file>.ovr"
    BuiltInCache,  // built now into the cache folder: the file's folder is not writable
    NotBuilt,      // could not be built (said why): reduced windows are read from the file
};

// Makes sure band 1 of the raster at `path` has overviews when it is large
// enough to need them. Building says so first in one line, builds under
// temporary names and renames when complete, so no partial overview file is
// ever found under its final name. A raster GDAL cannot open is left to its
// reader's message (NotBuilt, silent).
OverviewOutcome prepareOverviews(const std::string& path, const OverviewRequest& request);

// The stand-in with overviews that prepareOverviews built in the cache folder
// for this very file (its absolute path, size and modification time), "" when
// there is none: a dataset that reads the file, with its overviews beside it.
std::string cachedOverviewDataset(const std::string& path);

// A raster whose coarsest overview still holds more than minCells cells (a
// mosaic whose files' own overviews stop early: a VRT's overviews are those
// its sources share) makes every distant tile average millions of cells. It
// gets, once, a coarse copy in the cache folder: each cell the mean of a
// 2^level x 2^level block of the raster, with overviews of its own down to
// a few hundred cells, from which the tiles of that level and coarser are
// read. The level its band needs, 0 when it needs none.
int32_t coarseCopyLevel(int64_t width, int64_t height, int64_t coarsestWidth, int64_t coarsestHeight,
                        int64_t minCells = kOverviewMinCells);

// Writes the coarse copy of band 1 when it needs one and has none yet (one
// note line; temporary name, then renamed). False when it needs none or it
// could not be written (said why).
bool prepareCoarseCopy(const std::string& path, const OverviewRequest& request);

// The coarse copy written for this very file (its absolute path, size and
// modification time), "" when none; its level goes to *level.
std::string cachedCoarseCopy(const std::string& path, int32_t* level);

// $XDG_CACHE_HOME/vemo-viewer/overviews, else ~/.cache/vemo-viewer/overviews;
// "" when neither variable names an absolute folder.
std::string overviewCacheFolder();
