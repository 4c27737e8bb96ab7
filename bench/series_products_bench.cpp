// Series products side by side: the hydrograph of many small files (one
// 1 x 1 read per file) and the envelope of a series of large files against
// the floor of reading each of them once with one plain RasterIO call.
// Writes its own data in a temporary folder, removed at the end.
//
//     series_products_bench [small files] [large files] [large size] [repeats]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gdal_priv.h>

#include "bench/bench_support.h"
#include "output/envelope_writer.h"
#include "output/hydrograph_writer.h"
#include "readers/envelope.h"
#include "readers/series_listing.h"

namespace {

// Writes count single-band Float32 GeoTIFFs of size x size cells named depth_1 to depth_count. Any
// create or write failure ends the program.
void writeSeries(const std::string& folder, int count, int size) {
    std::filesystem::create_directories(folder);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    std::vector<float> values(static_cast<size_t>(size) * size);
    for (int f = 0; f < count; ++f) {
        // A flood wave: depth rises then falls, no-data where dry.
        const double crest = 1.0 - std::abs(f - count / 2.0) / count;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Cell x = 10, y = 9 of file 500 of 1000 has crest 1, so 1 + 0.010 + 0.018 - 0.6 =
                // 0.428. Files far from the middle are dry in most cells.
                double depth = crest + 0.001 * (x % 97) + 0.002 * (y % 89) - 0.6;
                // Cells at or below zero take -9999, the band's no-data value set below, so dry
                // cells read as no data.
                values[static_cast<size_t>(y) * size + x] = depth > 0 ? static_cast<float>(depth) : -9999.0f;
            }
        char name[64];
        // The name starts with a slash because folder has none at its end.
        std::snprintf(name, sizeof name, "/depth_%d.tif", f + 1);
        const std::string path = folder + name;
        GDALDataset* ds = driver->Create(path.c_str(), size, size, 1, GDT_Float32, nullptr);
        if (!ds) {
            std::printf("cannot create %s\n", path.c_str());
            std::exit(1);
        }
        // The origin is x 1000 and top y 2000 + size, with 1-unit cells and north up. For 20 x 20
        // the top is 2020, so the point (1010.5, 2010.5) is the centre of column 10, row 9.
        double transform[6] = {1000, 1, 0, 2000.0 + size, 0, -1};
        ds->SetGeoTransform(transform);
        GDALRasterBand* band = ds->GetRasterBand(1);
        band->SetNoDataValue(-9999);
        if (band->RasterIO(GF_Write, 0, 0, size, size, values.data(), size, size, GDT_Float32, 0, 0) != CE_None) {
            std::printf("cannot write %s\n", path.c_str());
            std::exit(1);
        }
        // Closing writes the file out; the listing and reads below need it complete.
        GDALClose(ds);
    }
}

// This is the floor: one whole-raster RasterIO per file. Files that fail to open are skipped.
// Summing the middle cell gives the reads a use.
double readEveryFileOnce(const std::string& folder, const std::vector<std::string>& names) {
    double sum = 0;
    std::vector<float> values;
    for (const std::string& name : names) {
        GDALDataset* ds = GDALDataset::FromHandle(GDALOpen((folder + "/" + name).c_str(), GA_ReadOnly));
        if (!ds) continue;
        const int w = ds->GetRasterXSize(), h = ds->GetRasterYSize();
        // The buffer is reused across files, and it only reallocates when a file is larger.
        values.resize(static_cast<size_t>(w) * h);
        if (ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Float32, 0, 0) == CE_None)
            sum += values[values.size() / 2];
        GDALClose(ds);
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number. Only repeats is held to at least 1.
    const int smallCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int largeCount = argc > 2 ? std::atoi(argv[2]) : 50;
    const int largeSize = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int repeats = std::max(1, argc > 4 ? std::atoi(argv[4]) : 3);
    GDALAllRegister();
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/vemo-series-products-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    const std::string small = root + "/small", large = root + "/large";
    writeSeries(small, smallCount, 20);
    writeSeries(large, largeCount, largeSize);
    std::vector<std::string> smallNames, largeNames;
    std::string error;
    // Natural order lists depth_2 before depth_10. Either failure puts its message in error.
    if (!listSeriesFiles(small, SeriesOrder::natural, smallNames, error) ||
        !listSeriesFiles(large, SeriesOrder::natural, largeNames, error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }

    // Each time is the minimum over the repeats, in seconds, so it starts high.
    double hydrograph = 1e9, envelope = 1e9, envelopeWrite = 1e9, readOnce = 1e9;
    for (int r = 0; r < repeats; ++r) {
        auto start = Clock::now();
        // Hydrograph at the centre of column 10, row 9 of every small file. The time includes
        // writing the CSV.
        if (!writeHydrographCsv(readHydrograph(small, smallNames, 1010.5, 2010.5, nullptr, 0.01), root + "/h.csv",
                                error)) {
            std::printf("%s\n", error.c_str());
            return 1;
        }
        hydrograph = std::min(hydrograph, secondsSince(start));

        start = Clock::now();
        // volatile keeps the sum, and so the reads, from being dropped.
        volatile double sink = readEveryFileOnce(large, largeNames);
        (void)sink;
        readOnce = std::min(readOnce, secondsSince(start));

        start = Clock::now();
        EnvelopeResult result;
        if (!computeEnvelope(large, largeNames, 0.01, result, error)) {
            std::printf("%s\n", error.c_str());
            return 1;
        }
        // The envelope is timed without its writing, so the ratio to the floor compares reading
        // passes alone.
        envelope = std::min(envelope, secondsSince(start));
        start = Clock::now();
        if (!writeEnvelope(result, root, error)) {
            std::printf("%s\n", error.c_str());
            return 1;
        }
        envelopeWrite = std::min(envelopeWrite, secondsSince(start));
    }
    std::printf("hydrograph of %d files of 20 x 20 (one 1 x 1 read each) + CSV: %.0f ms\n", smallCount, hydrograph * 1e3);
    std::printf("%d files of %d x %d, each read once whole (the floor): %.0f ms\n", largeCount, largeSize, largeSize,
                readOnce * 1e3);
    std::printf("envelope (max, arrival, duration) in one streamed pass: %.0f ms = %.2f x the floor (goal <= 1.3)\n",
                envelope * 1e3, envelope / readOnce);
    std::printf("writing the three DEFLATE GeoTIFFs: %.0f ms\n", envelopeWrite * 1e3);
    std::printf("best of %d; peak memory %.0f MB\n", repeats, peakMemoryMB());
    // This removes the series along with h.csv and the envelope files written into root.
    std::filesystem::remove_all(root);
    return 0;
}
