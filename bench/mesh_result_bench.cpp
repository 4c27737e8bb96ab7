// Mesh result reading against the netCDF library reading the same data
// directly, on a UGRID file of about a million faces and 100 steps
// (bench/make_mesh_result_data.py):
//   open: what loading a "mesh_result FILE stage" layer does before it
//         builds its geometry (openMeshResultSource: the mesh, then the
//         first step's values, depth and bed ready for drawing),
//         against nc_open + node x, y + face corners + that step's level;
//   step: readMeshStep of the next step of the level, against
//         nc_get_vara_float of it (each read first in turn); and, for the record, the layer's whole
//         step (level and its depth: readMeshResultStep).
// Medians of 5 opens and 25 steps, file in the page cache.
//
//   mesh_result_bench FILE.nc
#include <algorithm>
#include <cstdio>
#include <vector>

#include <netcdf.h>

#include "bench/bench_support.h"
#include "readers/mesh_result_reader.h"
#include "readers/mesh_result_source.h"

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

static double directOpen(const char* path) {
    const Clock::time_point start = Clock::now();
    int ncid, x, y, faces, level;
    nc_open(path, NC_NOWRITE, &ncid);
    nc_inq_varid(ncid, "mesh2d_node_x", &x);
    nc_inq_varid(ncid, "mesh2d_node_y", &y);
    nc_inq_varid(ncid, "mesh2d_face_nodes", &faces);
    nc_inq_varid(ncid, "mesh2d_s1", &level);
    int dim;
    size_t nodes, faceCount;
    nc_inq_dimid(ncid, "nNodes", &dim);
    nc_inq_dimlen(ncid, dim, &nodes);
    nc_inq_dimid(ncid, "nFaces", &dim);
    nc_inq_dimlen(ncid, dim, &faceCount);
    std::vector<double> xs(nodes), ys(nodes);
    std::vector<int> corners(faceCount * 3);
    std::vector<float> values(faceCount);
    nc_get_var_double(ncid, x, xs.data());
    nc_get_var_double(ncid, y, ys.data());
    nc_get_var_int(ncid, faces, corners.data());
    size_t begin[2] = {0, 0}, count[2] = {1, faceCount};
    nc_get_vara_float(ncid, level, begin, count, values.data());
    nc_close(ncid);
    return secondsSince(start);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mesh_result_bench FILE.nc\n");
        return 2;
    }
    const char* path = argv[1];
    std::vector<double> direct, ours, directStep, ourStep, layerStep;
    std::vector<float> values;
    for (int run = 0; run < 5; ++run) {
        direct.push_back(directOpen(path));

        const int saved = muteStdout();
        Clock::time_point start = Clock::now();
        MeshResultSource source;
        source.path = path;
        source.quantityName = "stage";
        const bool read = openMeshResultSource(source);
        ours.push_back(secondsSince(start));
        restoreStdout(saved);
        if (!read || source.drawing != MeshResultDrawing::Water || source.shown.depth.empty()) {
            std::fprintf(stderr, "could not read %s as a water layer\n", path);
            return 1;
        }

        // Steps in turn, ours and directly through the open file.
        const MeshResult& mesh = source.mesh;
        const int level = findMeshQuantity(mesh, "mesh2d_s1");
        int varid;
        nc_inq_varid(*mesh.netcdf, "mesh2d_s1", &varid);
        for (int step = 1 + run * 10; step < 11 + run * 10; step += 2) {
            // The first read after the layer's step finds its buffer and the
            // library's state out of the cache (0.2 to 0.5 ms of 1): each goes
            // first in turn.
            const bool directFirst = (step / 2) % 2 == 1;
            size_t begin[2] = {static_cast<size_t>(step + 1), 0}, count[2] = {1, values.size()};
            if (directFirst) {
                start = Clock::now();
                nc_get_vara_float(*mesh.netcdf, varid, begin, count, values.data());
                directStep.push_back(secondsSince(start));
            }
            start = Clock::now();
            readMeshStep(mesh, level, step, values);
            ourStep.push_back(secondsSince(start));
            if (!directFirst) {
                count[1] = values.size();
                start = Clock::now();
                nc_get_vara_float(*mesh.netcdf, varid, begin, count, values.data());
                directStep.push_back(secondsSince(start));
            }
            start = Clock::now();
            readMeshResultStep(source, step + 50, source.shown);
            layerStep.push_back(secondsSince(start));
        }
    }
    std::printf("open + first step: viewer %.1f ms, netCDF library %.1f ms, ratio %.2f (goal <= 1.5)\n",
                median(ours) * 1e3, median(direct) * 1e3, median(ours) / median(direct));
    std::printf("next step: viewer %.2f ms, netCDF library %.2f ms, ratio %.2f (goal <= 1.2)\n",
                median(ourStep) * 1e3, median(directStep) * 1e3, median(ourStep) / median(directStep));
    std::printf("a water layer's whole step (level, depth): %.2f ms, %.2f x the library's read\n",
                median(layerStep) * 1e3, median(layerStep) / median(directStep));
    std::printf("peak memory %.0f MB\n", peakMemoryMB());
    return 0;
}
