// Mesh results read from UGRID and SWW files written with the netCDF4 Python
// bindings and from small 2DM/DAT texts: the mesh, the times and every step
// of every quantity against the file's own values.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <netcdf.h>

#include <gtest/gtest.h>

#include "readers/mesh_result_reader.h"
#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// A variable's values straight from the library: step step of a
// time-varying one, all of a fixed one; _FillValue as NaN.
std::vector<float> fileValues(const std::string& path, const std::string& name, int step = 0) {
    int ncid = -1, varid = -1, dims = 0;
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
    EXPECT_EQ(nc_inq_varid(ncid, name.c_str(), &varid), NC_NOERR) << name;
    nc_inq_varndims(ncid, varid, &dims);
    int dimids[2] = {0, 0};
    nc_inq_vardimid(ncid, varid, dimids);
    size_t length = 0;
    nc_inq_dimlen(ncid, dimids[dims - 1], &length);
    std::vector<float> values(length);
    size_t start[2] = {static_cast<size_t>(step), 0}, count[2] = {1, length};
    if (dims == 2) nc_get_vara_float(ncid, varid, start, count, values.data());
    else nc_get_var_float(ncid, varid, values.data());
    float fill = 0;
    if (nc_get_att_float(ncid, varid, "_FillValue", &fill) == NC_NOERR) {
        for (float& v : values)
            if (v == fill) v = NAN;
    }
    nc_close(ncid);
    return values;
}

std::string fixture(const std::string& name) { return meshResultFixtures() + "/" + name; }

std::vector<float> step(const MeshResult& mesh, const std::string& quantity, int s) {
    std::vector<float> values;
    const int q = findMeshQuantity(mesh, quantity);
    EXPECT_GE(q, 0) << quantity;
    if (q >= 0) {
        EXPECT_TRUE(readMeshStep(mesh, q, s, values)) << quantity << " step " << s;
    }
    return values;
}

void expectSameValues(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        if (std::isnan(want[k])) {
            EXPECT_TRUE(std::isnan(got[k])) << what << " at " << k;
        } else {
            EXPECT_NEAR(got[k], want[k], 1e-5f * (1 + std::fabs(want[k]))) << what << " at " << k;
        }
    }
}

TEST(MeshResultUgrid, MixedMeshTimesAndQuantitiesAsTheFileHasThem) {
    const std::string path = fixture("ugrid_mixed.nc");
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(path, mesh));
    EXPECT_EQ(mesh.format, MeshResultFormat::Ugrid);
    const std::vector<float> x = fileValues(path, "mesh2d_node_x"), y = fileValues(path, "mesh2d_node_y");
    ASSERT_EQ(mesh.nodeX.size(), x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        EXPECT_EQ(mesh.nodeX[n], x[n]);
        EXPECT_EQ(mesh.nodeY[n], y[n]);
    }
    // Corners as the file lists them (start_index 1), fill values dropped.
    int ncid, varid, fill, start;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
    nc_inq_varid(ncid, "mesh2d_face_nodes", &varid);
    nc_get_att_int(ncid, varid, "_FillValue", &fill);
    nc_get_att_int(ncid, varid, "start_index", &start);
    int corners[3][4];
    nc_get_var_int(ncid, varid, &corners[0][0]);
    nc_close(ncid);
    ASSERT_EQ(meshFaceCount(mesh), 3);
    for (int f = 0; f < 3; ++f) {
        std::vector<int32_t> want;
        for (int c : corners[f])
            if (c != fill) want.push_back(c - start);
        std::vector<int32_t> got(mesh.faceNodes.begin() + meshFaceStart(mesh, f),
                                 mesh.faceNodes.begin() + meshFaceStart(mesh, f + 1));
        EXPECT_EQ(got, want) << "face " << f;
    }
    EXPECT_EQ(meshTriangleCount(mesh), 4);  // one quad, two triangles
    const std::vector<float> hours = fileValues(path, "time");
    ASSERT_EQ(mesh.times.size(), hours.size());
    for (size_t k = 0; k < hours.size(); ++k) EXPECT_DOUBLE_EQ(mesh.times[k], hours[k] * 3600.0);
    EXPECT_TRUE(mesh.hasOrigin);
    EXPECT_EQ(mesh.originText, "2026-03-01 00:00:00");
    const std::vector<float> bed = fileValues(path, "mesh2d_node_z");
    expectSameValues(mesh.bed, bed, "bed");

    struct Expected {
        const char* name;
        MeshLocation location;
        bool vector;
        bool timeVarying;
    };
    for (const Expected& e : {Expected{"mesh2d_s1", MeshLocation::Face, false, true},
                              Expected{"mesh2d_node_z", MeshLocation::Node, false, false},
                              Expected{"mesh2d_uc", MeshLocation::Face, true, true},
                              Expected{"depth", MeshLocation::Face, false, true},
                              Expected{"stage", MeshLocation::Face, false, true},
                              Expected{"speed", MeshLocation::Face, false, true},
                              Expected{"elevation", MeshLocation::Node, false, false}}) {
        const int q = findMeshQuantity(mesh, e.name);
        ASSERT_GE(q, 0) << e.name;
        EXPECT_EQ(mesh.quantities[q].location, e.location) << e.name;
        EXPECT_EQ(mesh.quantities[q].vector, e.vector) << e.name;
        EXPECT_EQ(mesh.quantities[q].timeVarying, e.timeVarying) << e.name;
    }
}

// Every step of every quantity the file holds reads as the library reads it;
// a vector interleaves its two variables.
TEST(MeshResultNetcdf, EveryStepOfEveryFileQuantityEqualsTheFile) {
    for (const char* name : {"ugrid_mixed.nc", "fixed_bed.sww", "moving_bed.sww"}) {
        const std::string path = fixture(name);
        MeshResult mesh;
        ASSERT_TRUE(openMeshResult(path, mesh)) << name;
        for (const MeshQuantity& q : mesh.quantities) {
            if (q.derivation != MeshDerivation::None) continue;
            for (int s = 0; s < static_cast<int>(mesh.times.size()); ++s) {
                std::vector<float> want = fileValues(path, q.variable[0], q.timeVarying ? s : 0);
                if (q.vector) {
                    const std::vector<float> y = fileValues(path, q.variable[1], s);
                    std::vector<float> both;
                    for (size_t k = 0; k < y.size(); ++k) both.insert(both.end(), {want[k], y[k]});
                    want = both;
                }
                expectSameValues(step(mesh, q.name, s), want,
                                 std::string(name) + " " + q.name + " step " + std::to_string(s));
            }
        }
    }
}

TEST(MeshResultSww, PlacedByTheCornerAndTimedFromStarttime) {
    const std::string path = fixture("fixed_bed.sww");
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(path, mesh));
    EXPECT_EQ(mesh.format, MeshResultFormat::Sww);
    const std::vector<float> x = fileValues(path, "x"), y = fileValues(path, "y");
    int ncid;
    double xll = 0, yll = 0, start = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
    nc_get_att_double(ncid, NC_GLOBAL, "xllcorner", &xll);
    nc_get_att_double(ncid, NC_GLOBAL, "yllcorner", &yll);
    nc_get_att_double(ncid, NC_GLOBAL, "starttime", &start);
    nc_close(ncid);
    for (size_t n = 0; n < x.size(); ++n) {
        EXPECT_DOUBLE_EQ(mesh.nodeX[n], x[n] + xll);
        EXPECT_DOUBLE_EQ(mesh.nodeY[n], y[n] + yll);
    }
    const std::vector<float> seconds = fileValues(path, "time");
    for (size_t k = 0; k < seconds.size(); ++k) EXPECT_DOUBLE_EQ(mesh.times[k], seconds[k]);
    EXPECT_TRUE(mesh.hasOrigin);
    EXPECT_EQ(mesh.originSeconds, start);
    EXPECT_EQ(mesh.originText, "2026-03-01 00:00:00");
    EXPECT_EQ(meshTriangleCount(mesh), 2);
    // Faces of one corner count keep no list of starts (8 MB for a million).
    EXPECT_EQ(mesh.cornersPerFace, 3);
    EXPECT_TRUE(mesh.faceStart.empty());
    EXPECT_EQ(meshFaceStart(mesh, 1), 3);
}

// depth, stage, speed and elevation from the file's own variables at every
// step: SWW with a fixed and with a moving bed, UGRID with water level on
// faces over a bed on nodes.
TEST(MeshResultDerived, DepthStageSpeedAndElevationFollowTheirDefinitions) {
    for (const char* name : {"fixed_bed.sww", "moving_bed.sww"}) {
        const std::string path = fixture(name);
        MeshResult mesh;
        ASSERT_TRUE(openMeshResult(path, mesh));
        EXPECT_EQ(mesh.bedVaries, std::string(name) == "moving_bed.sww");
        for (int s = 0; s < 3; ++s) {
            const std::vector<float> stage = fileValues(path, "stage", s);
            const std::vector<float> bed = fileValues(path, "elevation", mesh.bedVaries ? s : 0);
            const std::vector<float> xm = fileValues(path, "xmomentum", s), ym = fileValues(path, "ymomentum", s);
            std::vector<float> depth, speed;
            for (size_t n = 0; n < stage.size(); ++n) {
                depth.push_back(std::max(stage[n] - bed[n], 0.0f));
                speed.push_back(depth[n] > kMeshMinimumDepth ? std::hypot(xm[n], ym[n]) / depth[n] : 0.0f);
            }
            const std::string at = std::string(name) + " step " + std::to_string(s);
            expectSameValues(step(mesh, "depth", s), depth, "depth " + at);
            expectSameValues(step(mesh, "speed", s), speed, "speed " + at);
            expectSameValues(step(mesh, "elevation", s), bed, "elevation " + at);
            expectSameValues(step(mesh, "stage", s), stage, "stage " + at);
            // The fixture has dry and wet nodes, so both branches are met.
            if (s == 0) {
                const auto dry = std::count(depth.begin(), depth.end(), 0.0f);
                EXPECT_TRUE(dry > 0 && dry < static_cast<long>(depth.size())) << at;
            }
        }
    }
    const std::string path = fixture("ugrid_mixed.nc");
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(path, mesh));
    const std::vector<float> bed = fileValues(path, "mesh2d_node_z");
    for (int s = 0; s < 3; ++s) {
        const std::vector<float> level = fileValues(path, "mesh2d_s1", s);
        const std::vector<float> u = fileValues(path, "mesh2d_ucx", s), v = fileValues(path, "mesh2d_ucy", s);
        std::vector<float> depth, speed;
        for (int64_t f = 0; f < meshFaceCount(mesh); ++f) {
            double sum = 0;
            for (int64_t k = meshFaceStart(mesh, f); k < meshFaceStart(mesh, f + 1); ++k) sum += bed[mesh.faceNodes[k]];
            const double faceBed = sum / static_cast<double>(meshFaceSize(mesh, f));
            depth.push_back(std::isnan(level[f]) ? NAN : std::max(static_cast<float>(level[f] - faceBed), 0.0f));
            speed.push_back(std::hypot(u[f], v[f]));
        }
        expectSameValues(step(mesh, "depth", s), depth, "ugrid depth step " + std::to_string(s));
        expectSameValues(step(mesh, "stage", s), level, "ugrid stage step " + std::to_string(s));
        expectSameValues(step(mesh, "speed", s), speed, "ugrid speed step " + std::to_string(s));
    }
    EXPECT_TRUE(std::isnan(step(mesh, "depth", 0)[2]));  // the fixture's no-data face
}

// A 2DM with its nodes out of order, a triangle and a quad, and a DAT with a
// scalar over hours and a vector with active flags.
const char* const k2dm =
    "MESH2D\n"
    "MESHNAME \"reach\"\n"
    "E3T 2 2 5 3 1\n"
    "E4Q 1 1 2 3 4 1\n"
    "ND 2 10.0 0.0 1.0\n"
    "ND 1 0.0 0.0 2.0\n"
    "ND 3 10.0 10.0 1.5\n"
    "ND 4 0.0 10.0 2.5\n"
    "ND 5 20.0 5.0 0.5\n"
    "NS 1 2 -5\n";

const char* const kDat =
    "DATASET\n"
    "OBJTYPE \"mesh2d\"\n"
    "BEGSCL\n"
    "ND 5\n"
    "NC 2\n"
    "NAME \"Water Level\"\n"
    "TS 0 0.0\n3.0\n3.1\n3.2\n3.3\n3.4\n"
    "TS 0 0.25\n1.0\n4.1\n4.2\n4.3\n4.4\n"
    "ENDDS\n"
    "BEGVEC\n"
    "ND 5\n"
    "NC 2\n"
    "NAME \"Velocity\"\n"
    "TS 1 0.0\n1\n0\n0.1 0.2\n0.3 0.4\n0.5 0.6\n0.7 0.8\n0.9 1.0\n"
    "TS 1 0.25\n1\n1\n1.1 1.2\n1.3 1.4\n1.5 1.6\n1.7 1.8\n1.9 2.0\n"
    "ENDDS\n";

TEST(MeshResultDat, MeshInIdOrderAndStepsAsTheDatasetGivesThem) {
    TempDir dir;
    writeTextFile(dir.file("reach.2dm"), k2dm);
    writeTextFile(dir.file("reach_results.dat"), kDat);
    writeTextFile(dir.file("other.dat"), kDat);  // not this mesh's name: not read
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(dir.file("reach.2dm"), mesh));
    EXPECT_EQ(mesh.format, MeshResultFormat::Dat);
    EXPECT_EQ(mesh.nodeX, (std::vector<double>{0, 10, 10, 0, 20}));
    EXPECT_EQ(mesh.bed, (std::vector<float>{2.0f, 1.0f, 1.5f, 2.5f, 0.5f}));
    EXPECT_EQ(mesh.faceNodes, (std::vector<int32_t>{0, 1, 2, 3, 1, 4, 2}));  // E4Q id 1 first
    EXPECT_EQ(mesh.times, (std::vector<double>{0.0, 900.0}));                 // hours
    ASSERT_EQ(findMeshQuantity(mesh, "other"), -1);
    expectSameValues(step(mesh, "Water Level", 1), {1.0f, 4.1f, 4.2f, 4.3f, 4.4f}, "level");
    // Node 0 is dry (level 1.0 under bed 2.0).
    expectSameValues(step(mesh, "depth", 1), {0.0f, 3.1f, 2.7f, 1.8f, 3.9f}, "depth");
    expectSameValues(step(mesh, "elevation", 0), mesh.bed, "elevation");
    // Face 1 (the triangle, nodes 1, 4, 2) inactive at step 0: node 4 touches no active face.
    expectSameValues(step(mesh, "Velocity", 0), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, NAN, NAN},
                     "velocity");
    expectSameValues(step(mesh, "speed", 1),
                     {std::hypot(1.1f, 1.2f), std::hypot(1.3f, 1.4f), std::hypot(1.5f, 1.6f), std::hypot(1.7f, 1.8f),
                      std::hypot(1.9f, 2.0f)},
                     "speed");
}

}  // namespace
