// Value range of a series of rasters (colour by value over a whole tif_dir):
// the streamed pass of seriesRange against the floor of reading every file
// once with one plain RasterIO call, and seriesRange again once the files
// carry stored statistics. Writes its own data: 50 Float32 GeoTIFFs of
// 1000 x 1000 cells (about 200 MB) in a temporary folder, removed at the end.
//
//     series_range_bench [files] [size] [repeats]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gdal_priv.h>

#include "bench/bench_support.h"
#include "readers/series_range.h"

namespace {

std::vector<std::string> writeSeries(const std::string& folder, int count, int size) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    std::vector<std::string> paths;
    std::vector<float> values(static_cast<size_t>(size) * size);
    for (int f = 0; f < count; ++f) {
        // A rising flood: depth grows with the file number, no-data outside
        // the wet area.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                double depth = 0.05 * f + 0.001 * (x % 97) + 0.002 * (y % 89) - 0.2;
                values[static_cast<size_t>(y) * size + x] = depth > 0 ? static_cast<float>(depth) : -9999.0f;
            }
        char name[64];
        std::snprintf(name, sizeof name, "/depth_%03d.tif", f);
        std::string path = folder + name;
        GDALDataset* ds = driver->Create(path.c_str(), size, size, 1, GDT_Float32, nullptr);
        if (!ds) {
            std::printf("cannot create %s\n", path.c_str());
            std::exit(1);
        }
        GDALRasterBand* band = ds->GetRasterBand(1);
        band->SetNoDataValue(-9999);
        if (band->RasterIO(GF_Write, 0, 0, size, size, values.data(), size, size, GDT_Float32, 0, 0) != CE_None) {
            std::printf("cannot write %s\n", path.c_str());
            std::exit(1);
        }
        GDALClose(ds);
        paths.push_back(path);
    }
    return paths;
}

// What reading the series costs at least: each file once, whole, one call.
double readEveryFileOnce(const std::vector<std::string>& paths) {
    double sum = 0;
    std::vector<float> values;
    for (const std::string& path : paths) {
        GDALDataset* ds = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
        if (!ds) continue;
        GDALRasterBand* band = ds->GetRasterBand(1);
        const int w = band->GetXSize(), h = band->GetYSize();
        values.resize(static_cast<size_t>(w) * h);
        if (band->RasterIO(GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Float32, 0, 0) == CE_None) sum += values[0];
        GDALClose(ds);
    }
    return sum;
}

void storeStatistics(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        GDALDataset* ds = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
        if (!ds) continue;
        double min, max, mean, sd;
        // Written to <file>.aux.xml on close, as gdalinfo -stats does.
        if (ds->GetRasterBand(1)->ComputeStatistics(FALSE, &min, &max, &mean, &sd, nullptr, nullptr) != CE_None)
            std::printf("no statistics for %s\n", path.c_str());
        GDALClose(ds);
    }
}

template <typename F>
double bestOf(int repeats, F run) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        Clock::time_point start = Clock::now();
        run();
        best = std::min(best, secondsSince(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    const int size = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    if (count < 1 || size < 1 || repeats < 1) {
        std::printf("usage: series_range_bench [files] [size] [repeats]\n");
        return 2;
    }
    GDALAllRegister();
    std::string pattern = (std::filesystem::temp_directory_path() / "vemo-series-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;
    std::printf("writing %d files of %d x %d Float32 into %s\n", count, size, size, folder.c_str());
    std::fflush(stdout);
    std::vector<std::string> paths = writeSeries(folder, count, size);

    // Every mode reads from the page cache: one untimed pass first.
    readEveryFileOnce(paths);
    ValueRange streamed;
    double streamedTime = bestOf(repeats, [&] { streamed = seriesRange(paths, true); });
    volatile double sink = 0;
    double rasterIoTime = bestOf(repeats, [&] { sink = sink + readEveryFileOnce(paths); });
    storeStatistics(paths);
    ValueRange stored;
    double storedTime = bestOf(repeats, [&] { stored = seriesRange(paths, true); });

    std::printf("%-46s %10s %14s\n", "mode (best of repeats)", "time ms", "range");
    std::printf("%-46s %10.1f %.9g..%-.9g\n", "seriesRange, no stored statistics (streamed)", streamedTime * 1e3,
                streamed.min, streamed.max);
    std::printf("%-46s %10.1f %14s\n", "each file once, one RasterIO call (floor)", rasterIoTime * 1e3, "-");
    std::printf("%-46s %10.1f %.9g..%-.9g\n", "seriesRange, stored statistics (.aux.xml)", storedTime * 1e3,
                stored.min, stored.max);
    std::printf("streamed / RasterIO floor %.2f; stored / streamed %.3f; ranges %s\n", streamedTime / rasterIoTime,
                storedTime / streamedTime,
                std::fabs(streamed.min - stored.min) <= 1e-6 * std::fabs(streamed.min) + 1e-12 &&
                        std::fabs(streamed.max - stored.max) <= 1e-6 * std::fabs(streamed.max)
                    ? "equal (statistics are stored as text, to about 15 digits)"
                    : "DIFFER");
    std::fflush(stdout);

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
