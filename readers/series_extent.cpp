/*
 * Finds where a series of result rasters lies on the map. rasterFootprint takes a file's cell
 * centres from its geotransform alone. seriesWetExtent reads band 1 of every file in row strips
 * and gathers the rectangle of cells above a threshold, with the greatest such value. includeRect
 * merges each file's rectangle into the running one. A file that cannot be opened or read is noted
 * in skipped and the pass goes on; only a strip that cannot be held stops it.
 */
#include "readers/series_extent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <cpl_error.h>
#include <gdal_priv.h>

#include "model/memory_limits.h"
#include "readers/series_file_open.h"

namespace {

struct Placement {
    int width = 0, height = 0;
    double left = 0, top = 0, cell = 1;  // centre of the north-west cell, cell size
};

Placement placementOf(GDALDataset& dataset) {
    double transform[6] = {0, 1, 0, 0, 0, 1};
    (void)dataset.GetGeoTransform(transform);
    Placement placement;
    placement.width = dataset.GetRasterXSize();
    placement.height = dataset.GetRasterYSize();
    placement.cell = transform[1];
    placement.left = transform[0] + transform[1] * 0.5;
    // The pixel width also serves as the row step, so cells are taken as square and north up.
    placement.top = transform[3] - transform[1] * 0.5;
    return placement;
}

// Columns c0..c1 and rows r0..r1 (north first) as a rectangle of centres.
MapRect cellsRect(const Placement& p, int c0, int c1, int r0, int r1) {
    MapRect rect;
    rect.valid = true;
    rect.minX = p.left + c0 * p.cell;
    rect.maxX = p.left + c1 * p.cell;
    rect.maxY = p.top - r0 * p.cell;
    rect.minY = p.top - r1 * p.cell;
    // The swaps keep min below max when the cell size is negative.
    if (rect.minX > rect.maxX) std::swap(rect.minX, rect.maxX);
    if (rect.minY > rect.maxY) std::swap(rect.minY, rect.maxY);
    return rect;
}

struct Closer {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

}  // namespace

void includeRect(MapRect& rect, const MapRect& other) {
    // An invalid other changes nothing; an invalid rect takes other whole.
    if (!other.valid) return;
    if (!rect.valid) {
        rect = other;
        return;
    }
    rect.minX = std::min(rect.minX, other.minX);
    rect.minY = std::min(rect.minY, other.minY);
    rect.maxX = std::max(rect.maxX, other.maxX);
    rect.maxY = std::max(rect.maxY, other.maxY);
}

MapRect rasterFootprint(const std::string& path) {
    std::unique_ptr<GDALDataset, Closer> dataset(openSeriesFile(path));
    if (!dataset) return MapRect();
    const Placement p = placementOf(*dataset);
    if (p.width <= 0 || p.height <= 0 || !std::isfinite(p.left) || !std::isfinite(p.top) || !std::isfinite(p.cell))
        return MapRect();
    // Spans first to last centre, so a 1 by 1 raster gives a valid rectangle of zero area.
    return cellsRect(p, 0, p.width - 1, 0, p.height - 1);
}

bool seriesWetExtent(const std::string& folder, const std::vector<std::string>& names, double threshold,
                     WetExtent& extent, std::string& error) {
    extent = WetExtent();
    // Any wet value replaces minus infinity; it stays there when no cell of any file is wet.
    extent.greatest = -std::numeric_limits<double>::infinity();
    // The largest float not above the threshold: a float value is above it
    // exactly when it is above the threshold.
    float floatThreshold = static_cast<float>(threshold);
    // Example: 0.1 rounds to a float a little above 0.1, so it steps down one float. Then v >
    // floatThreshold exactly when v is at least that float, that is above 0.1.
    if (static_cast<double>(floatThreshold) > threshold)
        floatThreshold = std::nextafter(floatThreshold, -std::numeric_limits<float>::infinity());
    std::vector<float> strip;
    constexpr int64_t kStripCells = 1 << 16;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        std::unique_ptr<GDALDataset, Closer> dataset(openSeriesFile(path));
        GDALRasterBand* band = dataset ? dataset->GetRasterBand(1) : nullptr;
        if (!band) {
            extent.skipped.push_back(path + ": not a raster GDAL opens");
            continue;
        }
        const Placement p = placementOf(*dataset);
        if (p.width <= 0 || p.height <= 0) {
            extent.skipped.push_back(path + ": no cells");
            continue;
        }
        // At least one whole row a strip: a very wide raster takes more.
        const int stripRows = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(p.height, kStripCells / p.width)));
        const int64_t bytes = static_cast<int64_t>(stripRows) * p.width * static_cast<int64_t>(sizeof(float));
        const int64_t available = memoryForDataBytes();
        // A negative figure means none is known, and the check is skipped.
        if (available >= 0 && bytes > available) {
            error = "wet extent of " + folder + ": a strip of " + path + " needs " + std::to_string(bytes >> 20) +
                    " MB, only " + std::to_string(available >> 20) + " MB available";
            return false;
        }
        try {
            strip.resize(static_cast<size_t>(stripRows) * static_cast<size_t>(p.width));
        } catch (const std::bad_alloc&) {
            error = "wet extent of " + folder + ": no memory for a strip of " + path;
            return false;
        }
        int hasNoData = FALSE;
        // Cast to float so that it compares equal to the float cells that hold it.
        const float noData = static_cast<float>(band->GetNoDataValue(&hasNoData));
        int c0 = p.width, c1 = -1, r0 = p.height, r1 = -1;
        // Kept apart from extent.greatest so a file that fails part-way adds nothing to the
        // result.
        double greatest = extent.greatest;
        bool failed = false;
        for (int top = 0; top < p.height && !failed; top += stripRows) {
            const int rows = std::min(stripRows, p.height - top);
            CPLPushErrorHandler(CPLQuietErrorHandler);
            failed = band->RasterIO(GF_Read, 0, top, p.width, rows, strip.data(), p.width, rows, GDT_Float32, 0, 0,
                                    nullptr) != CE_None;
            CPLPopErrorHandler();
            for (int r = 0; r < rows && !failed; ++r) {
                const float* row = strip.data() + static_cast<size_t>(r) * p.width;
                for (int c = 0; c < p.width; ++c) {
                    const float v = row[c];
                    // !(v > floatThreshold) also passes over NaN cells.
                    if (!(v > floatThreshold) || (hasNoData && v == noData)) continue;
                    c0 = std::min(c0, c);
                    c1 = std::max(c1, c);
                    r0 = std::min(r0, top + r);
                    r1 = std::max(r1, top + r);
                    greatest = std::max(greatest, static_cast<double>(v));
                }
            }
        }
        if (failed) {
            extent.skipped.push_back(path + ": could not be read");
            continue;
        }
        // c1 stays -1 when the file has no wet cell, and its rectangle is then not added.
        if (c1 >= 0) includeRect(extent.rect, cellsRect(p, c0, c1, r0, r1));
        extent.greatest = greatest;
    }
    return true;
}
