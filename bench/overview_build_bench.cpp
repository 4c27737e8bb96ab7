// Builds the overviews of one raster as the lod path does on its first open
// (readers/raster_overviews.h), whatever its size; bench/overview_build.sh
// times it against gdaladdo on a copy of the same file.
#include <cstdio>

#include "readers/raster_overviews.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: overview_build_bench RASTER\n");
        return 2;
    }
    OverviewRequest request;
    request.minCells = 0;
    const OverviewOutcome outcome = prepareOverviews(argv[1], request);
    return outcome == OverviewOutcome::BuiltBeside || outcome == OverviewOutcome::BuiltInCache ? 0 : 1;
}
