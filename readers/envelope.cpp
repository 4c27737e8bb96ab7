#include "readers/envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <cpl_error.h>
#include <gdal_priv.h>

namespace {

struct OpenBand {
    GDALDataset* dataset = nullptr;
    GDALRasterBand* band = nullptr;
    ~OpenBand() {
        if (dataset) GDALClose(dataset);
    }
};

bool openBand(const std::string& path, OpenBand& open, std::string& why) {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    open.dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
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
    const float never = -std::numeric_limits<float>::infinity();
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
            result.maximum.assign(static_cast<size_t>(cells), never);
            result.arrival.assign(static_cast<size_t>(cells), 0);
            result.duration.assign(static_cast<size_t>(cells), 0);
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

        // Row strips of about 1 MiB: read and folded in while still in cache.
        const int32_t stripRows = std::max<int32_t>(1, std::min<int32_t>(height, (1 << 18) / std::max(1, width)));
        strip.resize(static_cast<size_t>(stripRows) * width);
        bool failed = false;
        for (int32_t top = 0; top < height && !failed; top += stripRows) {
            const int32_t rows = std::min(stripRows, height - top);
            CPLPushErrorHandler(CPLQuietErrorHandler);
            failed = open.band->RasterIO(GF_Read, 0, top, width, rows, strip.data(), width, rows,
                                         GDT_Float32, 0, 0, nullptr) != CE_None;
            CPLPopErrorHandler();
            if (failed) break;
            const size_t offset = static_cast<size_t>(top) * width;
            const size_t count = static_cast<size_t>(rows) * width;
            float* maximum = result.maximum.data() + offset;
            int32_t* arrival = result.arrival.data() + offset;
            int32_t* duration = result.duration.data() + offset;
            const float* values = strip.data();
            for (size_t c = 0; c < count; ++c) {
                const float v = values[c];
                // NaN and no-data are never wet; the comparison is false for NaN.
                const bool wet = v > threshold && !(hasNoData && v == noData);
                if (!wet) continue;
                if (v > maximum[c]) maximum[c] = v;
                if (arrival[c] == 0) arrival[c] = step;
                ++duration[c];
            }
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
