// Geometry of mesh-result layers from the NetCDF fixtures
// (tests/support/make_mesh_results.py): the water surface against the bed,
// and the arrows against the velocities the file holds.
#include <cmath>
#include <string>
#include <vector>

#include <netcdf.h>

#include <gtest/gtest.h>

#include "geometry/mesh_result_geometry.h"
#include "readers/mesh_result_source.h"
#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"

namespace {

MeshResultSource openSource(const std::string& file, const std::string& quantity, bool arrows = false) {
    MeshResultSource source;
    source.path = meshResultFixtures() + "/" + file;
    source.quantityName = quantity;
    source.arrows = arrows;
    EXPECT_TRUE(openMeshResultSource(source)) << file << " " << quantity;
    return source;
}

// Face variable `name` at `step`, as the library reads it (_FillValue as NaN).
std::vector<float> faceValues(const std::string& file, const std::string& name, int step) {
    int ncid = -1, varid = -1;
    EXPECT_EQ(nc_open((meshResultFixtures() + "/" + file).c_str(), NC_NOWRITE, &ncid), NC_NOERR);
    EXPECT_EQ(nc_inq_varid(ncid, name.c_str(), &varid), NC_NOERR);
    int dimids[2] = {0, 0};
    nc_inq_vardimid(ncid, varid, dimids);
    size_t length = 0;
    nc_inq_dimlen(ncid, dimids[1], &length);
    std::vector<float> values(length);
    size_t start[2] = {static_cast<size_t>(step), 0}, count[2] = {1, length};
    EXPECT_EQ(nc_get_vara_float(ncid, varid, start, count, values.data()), NC_NOERR);
    float fill = 0;
    if (nc_get_att_float(ncid, varid, "_FillValue", &fill) == NC_NOERR)
        for (float& v : values)
            if (v == fill) v = NAN;
    nc_close(ncid);
    return values;
}

// For node data (sloped bed, SWW) and face data (the mixed UGRID's water
// level on faces), at every step: each vertex of the water lies at least the
// threshold above the bed of the node it stands on, and some do.
TEST(MeshResultGeometry, TheWaterSurfaceNeverLiesUnderTheBed) {
    ASSERT_FALSE(meshResultFixtures().empty());
    struct Case {
        const char* file;
        const char* quantity;
    };
    for (const Case& c : {Case{"sloped_bed.nc", "depth"}, Case{"sloped_bed.nc", "stage"},
                          Case{"ugrid_mixed.nc", "stage"}, Case{"fixed_bed.sww", "depth"},
                          Case{"moving_bed.sww", "stage"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.quantity);
        MeshResultSource source = openSource(c.file, c.quantity);
        const MeshResult& mesh = source.mesh;
        MeshLayer layer;
        int vertices = 0;
        for (int step = 0; step < meshResultStepCount(source); ++step) {
            ASSERT_TRUE(readMeshResultStep(source, step, source.shown));
            const MeshGeometry g = computeMeshResultGeometry(layer, source, 0, 0);
            for (size_t v = 0; 3 * v + 2 < g.positions.size(); ++v, ++vertices) {
                size_t node = 0;
                while (node < mesh.nodeX.size() && (static_cast<float>(mesh.nodeX[node]) != g.positions[3 * v] ||
                                                     static_cast<float>(mesh.nodeY[node]) != g.positions[3 * v + 1]))
                    ++node;
                ASSERT_LT(node, mesh.nodeX.size());
                EXPECT_GE(g.positions[3 * v + 2], source.shown.bed[node] + source.threshold) << "step " << step;
            }
        }
        EXPECT_GT(vertices, 0);
    }
}

// Arrows of the mixed UGRID's face velocities (ucx, ucy): one per wet face
// (face 2 has no water level at step 0), from the face's centre along twice
// the file's velocity, with a barb either side at the tip.
TEST(MeshResultGeometry, ArrowsRunFromFaceCentresAlongTheScaledVelocity) {
    ASSERT_FALSE(meshResultFixtures().empty());
    MeshResultSource source = openSource("ugrid_mixed.nc", "stage", true);
    MeshLayer layer;
    layer.style.arrowScale = 2;
    for (int step = 0; step < meshResultStepCount(source); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(readMeshResultStep(source, step, source.shown));
        const std::vector<float> u = faceValues("ugrid_mixed.nc", "mesh2d_ucx", step);
        const std::vector<float> v = faceValues("ugrid_mixed.nc", "mesh2d_ucy", step);
        const std::vector<float> level = faceValues("ugrid_mixed.nc", "mesh2d_s1", step);
        const VectorFieldGeometry arrows = computeMeshResultArrows(layer, source, 0, 0);
        const MeshResult& mesh = source.mesh;
        size_t arrow = 0;
        for (int64_t f = 0; f < meshFaceCount(mesh); ++f) {
            if (std::isnan(level[f])) continue;
            ASSERT_LT(18 * arrow + 17, arrows.positions.size());
            const float* p = &arrows.positions[18 * arrow++];
            double cx = 0, cy = 0;
            for (int64_t k = meshFaceStart(mesh, f); k < meshFaceStart(mesh, f + 1); ++k)
                cx += mesh.nodeX[mesh.faceNodes[k]], cy += mesh.nodeY[mesh.faceNodes[k]];
            const double corners = static_cast<double>(meshFaceSize(mesh, f));
            EXPECT_NEAR(p[0], cx / corners, 1e-4) << "face " << f;
            EXPECT_NEAR(p[1], cy / corners, 1e-4) << "face " << f;
            EXPECT_NEAR(p[3] - p[0], 2 * u[f], 1e-4) << "face " << f;
            EXPECT_NEAR(p[4] - p[1], 2 * v[f], 1e-4) << "face " << f;
            EXPECT_EQ(p[2], p[5]);
        }
        EXPECT_EQ(arrows.positions.size(), 18 * arrow);
    }
}

}  // namespace
