// Opens one raster through readGridRaster and prints what arrived: size,
// placement, whether values are held, and the seconds taken. Run by
// bench/large_raster.sh under /usr/bin/time -v for the peak memory; a raster
// of 2^31 cells or more must be refused with a message, never half-read.
//
//   large_raster_probe <raster> [window side in cells]
// With a window side, also builds the grid geometry of a window of that many
// cells around the raster's centre (as start-up does for tilesize), without GL.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geometry/grid_geometry.h"
#include "readers/raster_reader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s <raster> [window side in cells]\n", argv[0]);
        return 2;
    }
    GridLayer grid;
    grid.path = argv[1];
    const auto start = std::chrono::steady_clock::now();
    readGridRaster(grid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\nread: width %d height %d cellSize %g xll %.3f yll %.3f noData %g values %s, %.2f s\n",
                grid.width, grid.height, grid.cellSize, grid.xll, grid.yll, grid.noData,
                grid.values ? "held" : "none", seconds);
    if (grid.values && static_cast<long long>(grid.width) * grid.height > 0) {
        const long long last = static_cast<long long>(grid.width) * grid.height - 1;
        std::printf("first cell %g, last cell %g\n", grid.values[0], grid.values[last]);
    }
    if (argc > 2) {
        const double side = std::atof(argv[2]) * grid.cellSize;
        const double cx = grid.xll + 0.5 * grid.width * grid.cellSize;
        const double cy = grid.yll + 0.5 * grid.height * grid.cellSize;
        const auto built = std::chrono::steady_clock::now();
        GridGeometry g = computeGridGeometry(grid, cx - side / 2, cy - side / 2, side, side, true, true, true,
                                             grid.xll, grid.yll);
        std::printf("window %g cells: %d vertices, %zu triangle indices, %s, %.2f s\n", std::atof(argv[2]),
                    g.vertexCount, g.triangleIndices.size(), g.failed ? "failed" : g.empty ? "empty" : "built",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count());
    }
    return 0;
}
