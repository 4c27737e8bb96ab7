#include "readers/envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <cpl_error.h>
#include <gdal_priv.h>

#include "model/memory_limits.h"
#include "readers/series_file_open.h"

namespace {

struct OpenBand {
    GDALDataset* dataset = nullptr;
    GDALRasterBand* band = nullptr;
    ~OpenBand() {
        if (dataset) GDALClose(dataset);
    }
};

bool openBand(const std::string& path, OpenBand& open, std::string& why) {
    open.dataset = openSeriesFile(path);
    if (!open.dataset) {
        why = "not a raster GDAL opens";
        return false;
    }
    open.band = open.dataset->GetRasterBand(1);
    if (!open.band) {
        why = "no raster band";
        return false;
    }
    return true;
}

// One step folded into the results: written without branches, with masks,
// so that the compiler vectorises it (at -O2 GCC's cheap cost model leaves
// it alone, hence the attribute): the fold must cost little beside reading.
// noData is NaN when the band has none; NaN values compare false, never wet.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void foldStep(const float* __restrict values, size_t count, float threshold, float noData, int32_t step,
              float* __restrict maximum, int32_t* __restrict arrival, int32_t* __restrict duration) {
    const float none = -std::numeric_limits<float>::infinity();
    for (size_t c = 0; c < count; ++c) {
        const float v = values[c];
        const int32_t wet = static_cast<int32_t>(v > threshold) & static_cast<int32_t>(v != noData);
        const float wetValue = wet ? v : none;
        const float m = maximum[c];
        maximum[c] = m > wetValue ? m : wetValue;
        const int32_t a = arrival[c];
        arrival[c] = a | (-(wet & static_cast<int32_t>(a == 0)) & step);
        duration[c] += wet;
    }
}

// The three results, one value each per cell, checked against the memory
// this process can still be given before any is made: a series too large
// ends with one line instead of swapping, the OOM killer or an abort.
bool holdResults(EnvelopeResult& result, const std::string& folder, int64_t cells, std::string& error) {
    const int64_t bytes = cells * static_cast<int64_t>(sizeof(float) + 2 * sizeof(int32_t));
    const int64_t available = memoryForDataBytes();
    const std::string size = std::to_string(result.width) + " x " + std::to_string(result.height);
    if (available >= 0 && bytes > available) {
        error = "envelope of " + folder + " needs " + std::to_string(bytes >> 20) + " MB for " + size +
                " cells, only " + std::to_string(available >> 20) + " MB available";
        return false;
    }
    try {
        result.maximum.assign(static_cast<size_t>(cells), -std::numeric_limits<float>::infinity());
        result.arrival.assign(static_cast<size_t>(cells), 0);
        result.duration.assign(static_cast<size_t>(cells), 0);
    } catch (const std::bad_alloc&) {
        result.maximum = std::vector<float>();
        result.arrival = std::vector<int32_t>();
        result.duration = std::vector<int32_t>();
        error = "envelope of " + folder + ": no memory for " + size + " cells";
        return false;
    }
    return true;
}

void report(FILE* messages, const std::string& path, const std::string& why) {
    if (!messages) return;
    std::fprintf(messages, "skipped %s: %s\n", path.c_str(), why.c_str());
    std::fflush(messages);
}

}  // namespace

bool computeEnvelope(const std::string& folder, const std::vector<std::string>& names, double threshold,
                     EnvelopeResult& result, std::string& error, FILE* messages) {
    result = EnvelopeResult();
    result.threshold = threshold;
    GDALAllRegister();
    std::vector<float> strip;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        OpenBand open;
        std::string why;
        if (!openBand(path, open, why)) {
            report(messages, path, why);
            result.skipped.push_back(name);
            continue;
        }
        const int32_t width = open.band->GetXSize(), height = open.band->GetYSize();
        double transform[6] = {0, 1, 0, 0, 0, 1};
        (void)open.dataset->GetGeoTransform(transform);
        if (result.steps == 0) {
            const int64_t cells = static_cast<int64_t>(width) * height;
            if (cells <= 0 || cells >= (int64_t(1) << 31)) {
                report(messages, path, "size " + std::to_string(width) + " x " + std::to_string(height) + " not held");
                result.skipped.push_back(name);
                continue;
            }
            result.width = width;
            result.height = height;
            std::copy(transform, transform + 6, result.geoTransform);
            const char* wkt = open.dataset->GetProjectionRef();
            result.projection = wkt ? wkt : "";
            if (!holdResults(result, folder, cells, error)) return false;
        } else if (width != result.width || height != result.height) {
            report(messages, path, "size " + std::to_string(width) + " x " + std::to_string(height) +
                                       " differs from the first file's " + std::to_string(result.width) +
                                       " x " + std::to_string(result.height));
            result.skipped.push_back(name);
            continue;
        } else if (transform[1] != result.geoTransform[1]) {
            report(messages, path, "cell size differs from the first file's");
            result.skipped.push_back(name);
            continue;
        }
        int hasNoData = FALSE;
        const double bandNoData = open.band->GetNoDataValue(&hasNoData);
        const float noData = static_cast<float>(bandNoData);
        const int32_t step = result.steps + 1;
        // The largest float not above the threshold: for a float v,
        // v > it exactly when v > threshold, compared in float.
        float floatThreshold = static_cast<float>(threshold);
        if (static_cast<double>(floatThreshold) > threshold)
            floatThreshold = std::nextafter(floatThreshold, -std::numeric_limits<float>::infinity());

        // Row strips of about 256 KiB, folded in while still in the cache:
        // measured faster than one read of the whole file, and than folding
        // on a second thread while the next strip is read (bench/RESULTS.md).
        const int32_t stripRows = std::max<int32_t>(1, std::min<int32_t>(height, (1 << 16) / std::max(1, width)));
        strip.resize(static_cast<size_t>(stripRows) * width);
        const float foldNoData = hasNoData ? noData : std::numeric_limits<float>::quiet_NaN();
        bool failed = false;
        for (int32_t top = 0; top < height && !failed; top += stripRows) {
            const int32_t rows = std::min(stripRows, height - top);
            CPLPushErrorHandler(CPLQuietErrorHandler);
            failed = open.band->RasterIO(GF_Read, 0, top, width, rows, strip.data(), width, rows,
                                         GDT_Float32, 0, 0, nullptr) != CE_None;
            CPLPopErrorHandler();
            if (failed) break;
            const size_t offset = static_cast<size_t>(top) * width;
            foldStep(strip.data(), static_cast<size_t>(rows) * width, floatThreshold, foldNoData, step,
                     result.maximum.data() + offset, result.arrival.data() + offset,
                     result.duration.data() + offset);
        }
        if (failed) {
            // The strips folded in so far cannot be taken back without a
            // second pass, so a file that breaks off mid-way ends the run.
            error = "file " + path + " could not be read";
            return false;
        }
        ++result.steps;
    }
    if (result.steps == 0) {
        error = "no file of " + folder + " could be taken for the envelope";
        return false;
    }
    for (size_t c = 0; c < result.duration.size(); ++c) {
        if (result.duration[c] == 0) {
            result.maximum[c] = envelopeMaximumNoData;
            result.arrival[c] = envelopeCountNoData;
            result.duration[c] = envelopeCountNoData;
        }
    }
    return true;
}
