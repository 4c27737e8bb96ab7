/*
 * Writes a series envelope as GeoTIFF files through GDAL, one band per file: maximum, arrival
 * step, duration and, optionally, arrival in seconds. Each file goes through
 * writeThroughTemporary, which hands over a temporary name. writeBandFile creates it with GDAL and
 * writes the band either whole from memory or row by row from a callback. writeEnvelope checks the
 * array sizes first and then writes the files in a fixed order, stopping at the first failure.
 */
#include "output/envelope_writer.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <unistd.h>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>

#include "output/temporary_file.h"

// The band's cells come whole from `cells`, or row by row from `fillRow`
// (which then needs no copy of the band in memory).
static bool writeBandFile(const EnvelopeResult& envelope, const std::string& file, GDALDataType type,
                          const void* cells, double noData,
                          const std::function<void(int32_t row, double* values)>& fillRow, std::string& why) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    char** options = nullptr;
    options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
    options = CSLSetNameValue(options, "TILED", "YES");
    // The quiet handler is pushed before Create and popped after GDALClose, so messages from
    // creating, writing and closing are kept out of stderr and the last one is left for why.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    // Without the GTiff driver no dataset is made, ok is false, and why gets whatever message is
    // current.
    GDALDataset* dataset = driver ? driver->Create(file.c_str(), envelope.width, envelope.height, 1, type, options)
                                  : nullptr;
    bool ok = dataset != nullptr;
    if (ok) {
        double transform[6];
        std::copy(envelope.geoTransform, envelope.geoTransform + 6, transform);
        dataset->SetGeoTransform(transform);
        if (!envelope.projection.empty()) dataset->SetProjection(envelope.projection.c_str());
        GDALRasterBand* band = dataset->GetRasterBand(1);
        band->SetNoDataValue(noData);
        // In row mode each row is handed to GDAL as Float64 whatever the band type, and GDAL
        // converts it on write.
        if (fillRow) {
            std::vector<double> row(static_cast<size_t>(envelope.width));
            // Stops at the first row GDAL rejects.
            for (int32_t r = 0; ok && r < envelope.height; ++r) {
                fillRow(r, row.data());
                ok = band->RasterIO(GF_Write, 0, r, envelope.width, 1, row.data(), envelope.width, 1, GDT_Float64,
                                    0, 0, nullptr) == CE_None;
            }
        } else {
            // RasterIO takes a non-const buffer for reads and writes alike; a write does not
            // change it.
            ok = band->RasterIO(GF_Write, 0, 0, envelope.width, envelope.height, const_cast<void*>(cells),
                                envelope.width, envelope.height, type, 0, 0, nullptr) == CE_None;
        }
        // Closing flushes the compressed strips: its errors count too.
        GDALClose(dataset);
        // Counts both failure and fatal errors raised while the dataset was closed.
        if (CPLGetLastErrorType() >= CE_Failure) ok = false;
    }
    why = CPLGetLastErrorMsg();
    CPLPopErrorHandler();
    CSLDestroy(options);
    return ok;
}

static bool writeBand(const EnvelopeResult& envelope, const std::string& path, GDALDataType type,
                      const void* cells, double noData, std::string& error,
                      const std::function<void(int32_t row, double* values)>& fillRow = nullptr) {
    // GDAL makes its file by name: the descriptor is not needed.
    return writeThroughTemporary(
        path,
        [&](int fd, const std::string& temporary, std::string& why) {
            // Only the temporary name is passed on.
            close(fd);
            return writeBandFile(envelope, temporary, type, cells, noData, fillRow, why);
        },
        error);
}

static bool writeArrivalSeconds(const EnvelopeResult& envelope, const std::vector<double>& stepSeconds,
                                const std::string& dir, std::string& error) {
    const auto fill = [&](int32_t r, double* values) {
        const int32_t* arrival = envelope.arrival.data() + static_cast<size_t>(r) * envelope.width;
        for (int32_t c = 0; c < envelope.width; ++c) {
            const int32_t step = arrival[c];
            // Steps are 1-based: with stepSeconds {60, 120, 180}, step 3 gives 180. Step 0,
            // negative steps and steps beyond the list all become envelopeSecondsNoData.
            values[c] = step >= 1 && static_cast<size_t>(step) <= stepSeconds.size() ? stepSeconds[step - 1]
                                                                                      : envelopeSecondsNoData;
        }
    };
    return writeBand(envelope, dir + "/envelope_arrival_seconds.tif", GDT_Float64, nullptr, envelopeSecondsNoData,
                     error, fill);
}

bool writeEnvelope(const EnvelopeResult& envelope, const std::string& dir, std::string& error,
                   const std::vector<double>* stepSeconds) {
    const size_t cells = static_cast<size_t>(envelope.width) * static_cast<size_t>(envelope.height);
    // The product uses size_t so large rasters do not overflow int. A zero width or height counts
    // as no envelope.
    if (cells == 0 || envelope.maximum.size() != cells || envelope.arrival.size() != cells ||
        envelope.duration.size() != cells) {
        error = "could not write the envelope into " + dir + ": no envelope computed";
        return false;
    }
    // The && chain writes the files in this order and stops at the first that fails, leaving that
    // file's message in error.
    return writeBand(envelope, dir + "/envelope_max.tif", GDT_Float32, envelope.maximum.data(),
                     envelopeMaximumNoData, error) &&
           writeBand(envelope, dir + "/envelope_arrival.tif", GDT_Int32, envelope.arrival.data(),
                     envelopeCountNoData, error) &&
           writeBand(envelope, dir + "/envelope_duration.tif", GDT_Int32, envelope.duration.data(),
                     envelopeCountNoData, error) &&
           (!stepSeconds || writeArrivalSeconds(envelope, *stepSeconds, dir, error));
}
