// Times the grid geometry computing step over a full 1000 x 1000 window with
// every index set, against a plain loop that writes as many bytes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "geometry/grid_geometry.h"

namespace {

// The grid is kSide by kSide, and the window covers all of it: one million nodes.
constexpr int kSide = 1000;
// An odd number of runs makes the median one of the measured times.
constexpr int kRuns = 7;
constexpr double kNoData = -9999.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// There is no empty check: every vector passed here holds kRuns values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Smooth hills around UTM-sized coordinates, a lake of no-data and a sprinkle
// of single no-data cells.
GridLayer syntheticTerrain() {
    GridLayer grid;
    grid.width = kSide;
    grid.height = kSide;
    grid.xll = 500000.0;
    grid.yll = 4100000.0;
    grid.cellSize = 2.0;
    grid.noData = kNoData;
    grid.color = {0.2f, 0.6f, 0.3f};
    // The values are row-major, kSide floats per row, indexed kSide * j + i below.
    grid.values = FloatArray(new float[size_t{kSide} * kSide]);
    uint32_t seed = 12345;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // A 32-bit linear congruential step with unsigned wrap-around. The fixed seed gives
            // the same specks on every run.
            seed = seed * 1664525u + 1013904223u;
            double z = 300.0 + 40.0 * std::sin(i / 60.0) * std::cos(j / 85.0) + 0.01 * (i + j);
            const double di = i - 700.0, dj = j - 300.0;
            // The lake is a disc of radius 60 cells centred on column 700, row 300.
            const bool lake = di * di + dj * dj < 60.0 * 60.0;
            // About 3 cells in 1000 become single no-data specks.
            const bool speck = (seed >> 16) % 1000 < 3;
            grid.values[size_t{kSide} * j + i] =
                lake || speck ? static_cast<float>(kNoData) : static_cast<float>(z);
        }
    }
    return grid;
}

// Sums the byte sizes of every output array, so the plain loop later writes the same amount.
size_t outputBytes(const GridGeometry& g) {
    return (g.positions.size() + g.colors.size() + g.normals.size()) * sizeof(float) +
           (g.rowLineIndices.size() + g.columnLineIndices.size() + g.triangleIndices.size() +
            g.quadIndices.size()) * sizeof(uint32_t) +
           (g.rowLineLengths.size() + g.columnLineLengths.size()) * sizeof(int32_t);
}

// The empty asm, with its memory clobber, makes the compiler keep the writes to p.
void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// Writes words 32-bit values into buffer with the plainest loop.
void plainWrite(uint32_t* buffer, size_t words) {
    for (size_t i = 0; i < words; ++i) buffer[i] = static_cast<uint32_t>(i);
    keep(buffer);
}

}  // namespace

int main() {
    const GridLayer grid = syntheticTerrain();
    // With a 2.0 cell size, the window side is 2000 map units.
    const double side = kSide * grid.cellSize;
    // A corner one cell inside the lower-left node puts nodes 0 .. kSide-1 in the window.
    const double x0 = grid.xll + grid.cellSize, y0 = grid.yll + grid.cellSize;

    std::vector<double> computeTimes;
    size_t bytes = 0;
    int32_t vertices = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        GridGeometry g = computeGridGeometry(grid, x0, y0, side, side, true, true, true,
                                             grid.xll, grid.yll);
        // Only the call is timed: g is destroyed at the end of the iteration, after the time is
        // taken.
        computeTimes.push_back(secondsSince(start));
        keep(g.positions.data());
        bytes = outputBytes(g);
        vertices = g.vertexCount;
    }

    const size_t words = bytes / sizeof(uint32_t);
    std::vector<double> freshTimes, warmTimes;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        // A new buffer each run makes the first write touch fresh pages. The second write to the
        // same buffer shows the warm cost.
        std::unique_ptr<uint32_t[]> buffer(new uint32_t[words]);
        plainWrite(buffer.get(), words);
        freshTimes.push_back(secondsSince(start));
        const Clock::time_point again = Clock::now();
        plainWrite(buffer.get(), words);
        warmTimes.push_back(secondsSince(again));
    }

    const double compute = median(computeTimes), fresh = median(freshTimes),
                 warm = median(warmTimes);
    const double nodes = double{kSide} * kSide;
    printf("grid %d x %d, window %d x %d nodes, %d vertices, output %.1f MB\n", kSide, kSide, kSide,
           kSide, vertices, bytes / 1e6);
    printf("computeGridGeometry (median of %d): %.2f ms, %.1f M nodes/s\n", kRuns,
           compute * 1e3, nodes / compute / 1e6);
    // The goal compares against the warm loop, so page faults do not count against the geometry
    // step.
    printf("plain loop, same bytes:    %.2f ms, ratio %.1f (goal <= 25)\n", warm * 1e3,
           compute / warm);
    printf("plain loop, fresh memory:  %.2f ms, ratio %.1f (first touch of every page)\n",
           fresh * 1e3, compute / fresh);
    return 0;
}
