// The grid a series file is shown in, for every path that shows one: key n,
// stepping and its read-ahead, the envelope of key x, and vemo-render. Each
// builds its record here, asks for its preparation here and installs it here,
// so that a file looks the same whichever path shows it.
#pragma once

#include <string>

#include "app/series_preparation.h"
#include "model/context.h"

// Where a series file goes. Needs at least one grid in the scene.
enum class SeriesPlace {
    // Key n, as specified: in place of the last grid, whatever it is.
    lastGrid,
    // Stepping, the envelope and vemo-render: in place of the last grid when
    // there are two or more; over a scene whose only grid is the terrain, as
    // a grid of its own appended after it (which later files then replace).
    seriesLayer,
};

// The one record builder: a fresh grid for a file of the source (no values,
// no buffers) with path, colour, "add" and style of the source, the display
// switches of looksLike, and the source's start mode over them when it has one.
GridLayer seriesGridRecord(const TifDirSource& source, const std::string& path, const GridLayer& looksLike);

// The grid an "add" series stacks on, or null (no "add", no grid with cells).
const GridLayer* stackingBase(const ViewerContext& ctx, const TifDirSource& source);

// What preparing `path` for `place` needs, taken from the scene as it is now:
// the index sets of the record it will become, the last window built, and the
// base grid's cells (or stacking on itself where the file takes the base's place).
SeriesRequest seriesRequest(const ViewerContext& ctx, SeriesPlace place, const TifDirSource& source,
                            const std::string& path);

// Puts a prepared file in place: builds its record, releases the values and
// buffers of the grid it replaces, moves the record and the prepared cells in,
// points the legend at its ramp, and uploads the prepared geometry, or builds
// it again when the window or the index sets have changed since it was
// prepared. Needs the GL context. Returns the grid.
GridLayer& installSeriesGrid(ViewerContext& ctx, SeriesPlace place, const TifDirSource& source,
                             const std::string& path, PreparedSeries& prepared);
