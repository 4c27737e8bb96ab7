/*
 * Reads full-resolution windows of band 1 of an open TiledRaster one south-first row at a time,
 * no-data cells turned to NaN. readRasterWindow copies a clamped window into a float grid after
 * checking it fits the available memory. rasterWindowMaximum scans such a window for its largest
 * value without keeping it. rasterValueRange asks GDAL for the band's approximate extremes.
 */
#include "readers/raster_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <gdal_priv.h>

#include "model/memory_limits.h"
#include "model/messages.h"
#include "readers/raster_reader.h"

namespace {

GDALRasterBand* bandOf(const TiledRaster& raster) {
    GDALDataset* dataset = static_cast<GDALDataset*>(raster.dataset.get());
    return dataset ? dataset->GetRasterBand(1) : nullptr;
}

struct Span {
    int64_t i0, i1, j0, j1;
    bool empty() const { return i1 <= i0 || j1 <= j0; }
};

Span clampSpan(const LodRaster& layout, int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
    // Example: i0 = -5, i1 = 10 on a raster 8 wide clamps to cells 0 up to 8.
    return {std::max<int64_t>(i0, 0), std::min(i1, layout.width), std::max<int64_t>(j0, 0),
            std::min(j1, layout.height)};
}

// One south-first row of the span as doubles, no-data cells NaN.
bool readRow(GDALRasterBand* band, const LodRaster& layout, const Span& s, int64_t j, std::vector<double>& row) {
    row.resize(static_cast<size_t>(s.i1 - s.i0));
    // Rows here count from the south, file rows from the north: j = 0 is file row height - 1.
    const int64_t fileRow = layout.height - 1 - j;
    if (band->RasterIO(GF_Read, static_cast<int>(s.i0), static_cast<int>(fileRow), static_cast<int>(s.i1 - s.i0), 1,
                       row.data(), static_cast<int>(row.size()), 1, GDT_Float64, 0, 0) != CE_None)
        return false;
    int hasNoData = FALSE;
    const double noData = band->GetNoDataValue(&hasNoData);
    // Cells the file holds as NaN are already NaN and pass through unchanged.
    if (hasNoData)
        for (double& v : row)
            if (v == noData) v = std::numeric_limits<double>::quiet_NaN();
    return true;
}

}  // namespace

bool readRasterWindow(const TiledRaster& raster, int64_t i0, int64_t i1, int64_t j0, int64_t j1, GridLayer& window) {
    GDALRasterBand* band = bandOf(raster);
    const LodRaster& layout = raster.layout;
    const Span s = clampSpan(layout, i0, i1, j0, j1);
    if (!band || s.empty()) return false;
    const int64_t cells = (s.i1 - s.i0) * (s.j1 - s.j0);
    const int64_t available = availableMemoryBytes();
    // The check counts four bytes a cell for the result only, not the row buffer of doubles.
    if (available >= 0 && cells * static_cast<int64_t>(sizeof(float)) > available) {
        emitMessage(MessageKind::Problem, "raster %s: a window of %lld MB does not fit the %lld MB available\n",
                    raster.path.c_str(), static_cast<long long>((cells * 4) >> 20),
                    static_cast<long long>(available >> 20));
        return false;
    }
    if (!allocFloatArray(window.values, cells)) return false;
    std::vector<double> row;
    for (int64_t j = s.j0; j < s.j1; ++j) {
        if (!readRow(band, layout, s, j, row)) {
            emitMessage(MessageKind::Problem, "raster %s could not be read\n", raster.path.c_str());
            // A failed read leaves the window without a half-filled array.
            window.values.reset();
            return false;
        }
        float* target = window.values.get() + (j - s.j0) * (s.i1 - s.i0);
        for (size_t k = 0; k < row.size(); ++k) target[k] = static_cast<float>(row[k]);
    }
    window.width = static_cast<int32_t>(s.i1 - s.i0);
    window.height = static_cast<int32_t>(s.j1 - s.j0);
    window.cellSize = layout.cellSize;
    // Example: i0 = 10 with cell size 2 puts the window's first node 20 east of the raster's.
    window.xll = layout.xll + s.i0 * layout.cellSize;
    window.yll = layout.yll + s.j0 * layout.cellSize;
    window.noData = std::numeric_limits<double>::quiet_NaN();
    return true;
}

double rasterWindowMaximum(const TiledRaster& raster, int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
    GDALRasterBand* band = bandOf(raster);
    const Span s = clampSpan(raster.layout, i0, i1, j0, j1);
    double top = std::numeric_limits<double>::quiet_NaN();
    if (!band || s.empty()) return top;
    std::vector<double> row;
    try {
        for (int64_t j = s.j0; j < s.j1; ++j) {
            if (!readRow(band, raster.layout, s, j, row)) return std::numeric_limits<double>::quiet_NaN();
            for (double v : row)
                if (!std::isnan(v) && !(v <= top)) top = v;
        }
    } catch (const std::bad_alloc&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return top;
}

bool rasterValueRange(const TiledRaster& raster, double& min, double& max) {
    GDALRasterBand* band = bandOf(raster);
    if (!band) return false;
    double range[2] = {0, 0};
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // TRUE lets GDAL answer approximately; its messages are held back for this call only.
    const CPLErr read = band->ComputeRasterMinMax(TRUE, range);
    CPLPopErrorHandler();
    // A failed call or an infinite extreme, such as from a band with no valid value, gives false
    // and leaves min and max untouched.
    if (read != CE_None || !std::isfinite(range[0]) || !std::isfinite(range[1])) return false;
    min = range[0];
    max = range[1];
    return true;
}
