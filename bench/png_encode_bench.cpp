// PNG encoding of rendered-looking RGB images: the new encoder
// (output/png_encoder.h) beside GDAL's PNG driver at ZLEVEL=5 (writePngRgb,
// the viewer's former path), on a 4000 x 4000 image (a 4x screenshot) and a
// 1000 x 1000 one (a batch shot), best of a few runs each, in one process;
// the new encoder with the up filter and with libpng's adaptive choice, on
// all cores (strips) and on one thread (libspng).
//
//     png_encode_bench [output folder, default /tmp] [runs, default 3]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "bench/bench_support.h"
#include "output/png_encoder.h"
#include "output/screenshot.h"

namespace {

struct Planes {
    int width, height;
    std::vector<uint8_t> red, green, blue;
};

// A frame as the viewer draws one: black sky, lit brown terrain with soft
// hill shading, a blue flood patch in the valley, white grid lines.
Planes renderedLooking(int width, int height) {
    Planes image{width, height, {}, {}, {}};
    const size_t n = static_cast<size_t>(width) * height;
    image.red.resize(n);
    image.green.resize(n);
    image.blue.resize(n);
    for (int y = 0; y < height; ++y) {
        const double v = static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double horizon = 0.35 + 0.05 * std::sin(u * 9.0);
            double r = 0, g = 0, b = 0;
            if (v > horizon) {
                const double shade =
                    0.55 + 0.35 * std::sin(u * 23.0 + v * 7.0) * std::cos(v * 17.0 - u * 5.0);
                r = 200 * shade, g = 180 * shade, b = 150 * shade;
                const double valley = std::fabs(u - 0.5 - 0.1 * std::sin(v * 12.0));
                if (valley < 0.08 * v) {
                    const double depth = 1.0 - valley / (0.08 * v);
                    r = 0, g = 80 * (0.6 + 0.4 * shade), b = 255 * (0.5 + 0.5 * depth);
                }
                if ((x % (width / 50)) == 0 || (y % (height / 40)) == 0) r = g = b = 255;
            }
            const size_t i = static_cast<size_t>(y) * width + x;
            image.red[i] = static_cast<uint8_t>(r);
            image.green[i] = static_cast<uint8_t>(g);
            image.blue[i] = static_cast<uint8_t>(b);
        }
    }
    return image;
}

double bestSeconds(int runs, const std::function<bool()>& write) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        if (!write()) {
            std::fprintf(stderr, "write failed\n");
            std::exit(1);
        }
        best = std::min(best, secondsSince(start));
    }
    return best;
}

double fileMB(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size / 1e6 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::printf("%-11s %-30s %9s %9s %8s\n", "image", "encoder", "seconds", "MB", "vs GDAL");
    for (int side : {4000, 1000}) {
        const Planes image = renderedLooking(side, side);
        const RgbRows rows{side, side, nullptr, image.red.data(), image.green.data(), image.blue.data()};
        const std::string gdalPath = folder + "/png_bench_gdal.png";
        const std::string ownPath = folder + "/png_bench_spng.png";
        const double gdal = bestSeconds(runs, [&] {
            return writePngRgb(gdalPath, image.red.data(), image.green.data(), image.blue.data(),
                               side, side);
        });
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        std::printf("%-11s %-30s %9.3f %9.2f %8s\n", size.c_str(), "GDAL PNG driver, ZLEVEL=5", gdal,
                    fileMB(gdalPath), "1.00");
        struct Variant {
            const char* name;
            PngFilter filter;
            int threads;
        };
        for (Variant v : {Variant{"writePng, up, all cores", PngFilter::Up, 0},
                          Variant{"writePng, up, 1 thread", PngFilter::Up, 1},
                          Variant{"writePng, adaptive, all cores", PngFilter::Adaptive, 0},
                          Variant{"writePng, adaptive, 1 thread", PngFilter::Adaptive, 1},
                          Variant{"writePng, sub, all cores", PngFilter::Sub, 0},
                          Variant{"writePng, paeth, all cores", PngFilter::Paeth, 0}}) {
            PngWriteOptions options;
            options.filter = v.filter;
            options.threads = v.threads;
            const char* name = v.name;
            const double own = bestSeconds(runs, [&] { return writePng(ownPath, rows, options); });
            std::printf("%-11s %-30s %9.3f %9.2f %8.2f\n", size.c_str(), name, own, fileMB(ownPath),
                        own / gdal);
        }
        std::fflush(stdout);
        unlink(gdalPath.c_str());
        unlink(ownPath.c_str());
    }
    return 0;
}
