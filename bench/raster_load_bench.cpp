// Reads one raster once, either through the viewer's reader or through one
// plain full-band GDAL RasterIO call, and prints the time and the process's
// peak memory beside the size of the float array. One mode per process, so
// the peak belongs to that mode alone.
//
//     raster_load_bench <raster> viewer|gdal
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <gdal_priv.h>

#include "bench/bench_support.h"
#include "readers/raster_reader.h"

namespace {

struct Loaded {
    float* values = nullptr;
    int32_t width = 0, height = 0;
};

FloatArray viewerValues;  // keeps the viewer's array alive until the sum is taken

Loaded loadViewer(const char* path) {
    Loaded out;
    RasterPlacement placement;
    const int saved = muteStdout();
    readGridRaster(path, viewerValues, placement);
    out.width = placement.width;
    out.height = placement.height;
    restoreStdout(saved);
    out.values = viewerValues.get();
    return out;
}

// What a GDAL user writes without tuning: default cache, one RasterIO.
Loaded loadGdal(const char* path) {
    Loaded out;
    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path, GA_ReadOnly));
    if (!dataset) return out;
    GDALRasterBand* band = dataset->GetRasterBand(1);
    const int w = band->GetXSize(), h = band->GetYSize();
    float* values = static_cast<float*>(VSI_MALLOC3_VERBOSE(w, h, sizeof(float)));
    if (values && band->RasterIO(GF_Read, 0, 0, w, h, values, w, h, GDT_Float32, 0, 0) == CE_None) {
        out = {values, w, h};
    } else {
        VSIFree(values);
    }
    GDALClose(dataset);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[2], "viewer") != 0 && std::strcmp(argv[2], "gdal") != 0)) {
        printf("usage: raster_load_bench <raster> viewer|gdal\n");
        return 2;
    }
    const bool viewer = std::strcmp(argv[2], "viewer") == 0;
    GDALAllRegister();  // outside the timing for both modes
    const double baseline = peakMemoryMB();

    const Clock::time_point start = Clock::now();
    const Loaded loaded = viewer ? loadViewer(argv[1]) : loadGdal(argv[1]);
    const double seconds = secondsSince(start);
    const double peak = peakMemoryMB();
    if (!loaded.values) {
        printf("%s: could not read %s\n", argv[2], argv[1]);
        return 1;
    }

    // The same cells in any row order give the same sum: both modes read the same data.
    double sum = 0;
    const size_t cells = static_cast<size_t>(loaded.width) * loaded.height;
    for (size_t c = 0; c < cells; ++c) sum += loaded.values[c];
    const double arrayMB = cells * sizeof(float) / 1e6;
    printf("mode %s: %d x %d, array %.1f MB, time %.1f ms, peak %.1f MB (before reading %.1f MB), "
           "peak / array %.3f, (peak - before) / array %.3f, sum %.6e\n",
           argv[2], loaded.width, loaded.height, arrayMB, seconds * 1e3, peak, baseline,
           peak / arrayMB, (peak - baseline) / arrayMB, sum);
    if (!viewer) VSIFree(loaded.values);
    return 0;
}
