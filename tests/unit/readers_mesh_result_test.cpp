// Mesh results read from UGRID and SWW files written with the netCDF4 Python
// bindings and from small 2DM/DAT texts: the mesh, the times and every step
// of every quantity against the file's own values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <netcdf.h>

#include <gtest/gtest.h>

#include "readers/envelope.h"
#include "readers/mesh_envelope.h"
#include "readers/mesh_result_reader.h"
#include "readers/mesh_result_source.h"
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

// A layer's first step, read while its file opens, equals the same step
// read afterwards: values, depth and bed, for quantities of the file, derived
// from it and over a bed per face.
TEST(MeshResultSource, FirstStepReadAtOpenEqualsTheStepReadLater) {
    struct Case {
        const char* file;
        const char* quantity;
    };
    for (const Case& c : {Case{"ugrid_mixed.nc", "stage"}, Case{"ugrid_mixed.nc", "depth"},
                          Case{"ugrid_mixed.nc", "mesh2d_s1"}, Case{"fixed_bed.sww", "depth"},
                          Case{"moving_bed.sww", "stage"}, Case{"sloped_bed.nc", "stage"},
                          Case{"sloped_bed.nc", "mesh2d_ucmag"}, Case{"sloped_bed.nc", "elevation"}}) {
        const std::string what = std::string(c.file) + " " + c.quantity;
        MeshResultSource source;
        source.path = fixture(c.file);
        source.quantityName = c.quantity;
        ASSERT_TRUE(openMeshResultSource(source)) << what;
        EXPECT_EQ(source.shown.step, 0) << what;
        MeshStepValues later;
        ASSERT_TRUE(readMeshResultStep(source, 0, later)) << what;
        expectSameValues(source.shown.values, later.values, what + " values");
        expectSameValues(source.shown.depth, later.depth, what + " depth");
        expectSameValues(source.shown.bed, later.bed, what + " bed");
    }
}

// The bed per face of a mesh of triangles alone (no list of starts) is the
// mean of its three corners.
TEST(MeshResultUgrid, BedPerTriangleIsTheMeanOfItsCorners) {
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(fixture("sloped_bed.nc"), mesh));
    ASSERT_EQ(mesh.cornersPerFace, 3);
    const std::vector<float> faceBed = meshFaceMeans(mesh, mesh.bed);
    ASSERT_EQ(static_cast<int64_t>(faceBed.size()), meshFaceCount(mesh));
    for (int64_t f = 0; f < meshFaceCount(mesh); ++f) {
        const int32_t* n = mesh.faceNodes.data() + 3 * f;
        const double mean = (static_cast<double>(mesh.bed[n[0]]) + mesh.bed[n[1]] + mesh.bed[n[2]]) / 3.0;
        EXPECT_FLOAT_EQ(faceBed[f], static_cast<float>(mean)) << "face " << f;
    }
}

// Values past the first vector blocks of the look for fill values: a strip
// of 150 triangles (two blocks of 64 and a tail), one face variable a case,
// written through the netCDF library.
struct FillCase {
    const char* name;
    int at;             // the face that holds raw; -1: none
    float raw;
    bool declaredFill;  // raw is the variable's _FillValue
    double scale, offset;
};

const FillCase kFillCases[] = {
    {"plain", -1, 0, false, 1, 0},
    {"fill_first_block", 10, -999.0f, true, 1, 0},
    {"fill_second_block", 100, -999.0f, true, 1, 0},
    {"fill_in_tail", 140, -999.0f, true, 1, 0},
    {"library_default_fill", 70, NC_FILL_FLOAT, false, 1, 0},
    {"infinity", 5, INFINITY, false, 1, 0},
    {"nan", 30, NAN, false, 1, 0},
    {"scaled_with_fill", 50, -999.0f, true, 0.5, 10},
};

std::string writeFillStrip(const TempDir& dir, int faces, int cornerShift = 0, int badCorner = 0,
                           bool withBadCorner = false) {
    const std::string path = dir.file("fill_strip.nc");
    const int columns = faces / 2 + 1;
    int ncid, nodeDim, faceDim, cornerDim, timeDim, x, y, corners, time, topology;
    EXPECT_EQ(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid), NC_NOERR);
    nc_def_dim(ncid, "nNodes", 2 * columns, &nodeDim);
    nc_def_dim(ncid, "nFaces", faces, &faceDim);
    nc_def_dim(ncid, "nCorners", 3, &cornerDim);
    nc_def_dim(ncid, "time", 1, &timeDim);
    nc_def_var(ncid, "mesh2d", NC_INT, 0, nullptr, &topology);
    auto text = [&](int var, const char* name, const std::string& value) {
        nc_put_att_text(ncid, var, name, value.size(), value.c_str());
    };
    text(topology, "cf_role", "mesh_topology");
    text(topology, "node_coordinates", "node_x node_y");
    text(topology, "face_node_connectivity", "face_nodes");
    nc_def_var(ncid, "node_x", NC_DOUBLE, 1, &nodeDim, &x);
    nc_def_var(ncid, "node_y", NC_DOUBLE, 1, &nodeDim, &y);
    const int cornerDims[2] = {faceDim, cornerDim};
    nc_def_var(ncid, "face_nodes", NC_INT, 2, cornerDims, &corners);
    nc_def_var(ncid, "time", NC_DOUBLE, 1, &timeDim, &time);
    text(time, "units", "seconds since 2026-03-01 00:00:00");
    std::vector<int> ids;
    const int valueDims[2] = {timeDim, faceDim};
    for (const FillCase& c : kFillCases) {
        int var;
        nc_def_var(ncid, c.name, NC_FLOAT, 2, valueDims, &var);
        text(var, "mesh", "mesh2d");
        text(var, "location", "face");
        if (c.declaredFill) nc_def_var_fill(ncid, var, NC_FILL, &c.raw);
        if (c.scale != 1) nc_put_att_double(ncid, var, "scale_factor", NC_DOUBLE, 1, &c.scale);
        if (c.offset != 0) nc_put_att_double(ncid, var, "add_offset", NC_DOUBLE, 1, &c.offset);
        ids.push_back(var);
    }
    nc_enddef(ncid);
    std::vector<double> xs, ys;
    for (int n = 0; n < 2 * columns; ++n) xs.push_back(n % columns), ys.push_back(n / columns);
    std::vector<int> faceNodes;
    for (int k = 0; k < faces / 2; ++k)
        faceNodes.insert(faceNodes.end(), {k, k + 1, k + columns, k + 1, k + 1 + columns, k + columns});
    for (int& corner : faceNodes) corner += cornerShift;
    if (withBadCorner) faceNodes[4] = badCorner;
    const double zero = 0;
    nc_put_var_double(ncid, x, xs.data());
    nc_put_var_double(ncid, y, ys.data());
    nc_put_var_int(ncid, corners, faceNodes.data());
    nc_put_var_double(ncid, time, &zero);
    for (size_t v = 0; v < ids.size(); ++v) {
        std::vector<float> values(faces);
        for (int f = 0; f < faces; ++f) values[f] = 0.25f * static_cast<float>(f) - 3.0f;
        if (kFillCases[v].at >= 0) values[kFillCases[v].at] = kFillCases[v].raw;
        EXPECT_EQ(nc_put_var_float(ncid, ids[v], values.data()), NC_NOERR) << kFillCases[v].name;
    }
    EXPECT_EQ(nc_close(ncid), NC_NOERR);
    return path;
}

TEST(MeshResultNetcdf, FillValuesBecomeNaNWhereverTheyStandAndScaleApplies) {
    TempDir dir;
    const int faces = 150;
    const std::string path = writeFillStrip(dir, faces);
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(path, mesh));
    ASSERT_EQ(meshFaceCount(mesh), faces);
    for (const FillCase& c : kFillCases) {
        const std::vector<float> got = step(mesh, c.name, 0);
        ASSERT_EQ(got.size(), static_cast<size_t>(faces)) << c.name;
        for (int f = 0; f < faces; ++f) {
            if (f == c.at && (c.declaredFill || !(std::fabs(c.raw) <= 1e36f))) {
                EXPECT_TRUE(std::isnan(got[f])) << c.name << " face " << f;
                continue;
            }
            const float raw = 0.25f * static_cast<float>(f) - 3.0f;
            EXPECT_FLOAT_EQ(got[f], raw * static_cast<float>(c.scale) + static_cast<float>(c.offset))
                << c.name << " face " << f;
        }
    }
}

// Corners without a fill among them (ranged eight at a time): indices
// running 1..N without start_index are read as 1-based, any outside the
// nodes refuse the file, with the lines the plain loop gave.
TEST(MeshResultUgrid, CornerRangeWithoutFillTakesOneBasedIndicesAndRefusesStrayOnes) {
    const int faces = 150, nodes = 2 * (faces / 2 + 1);
    struct Case {
        const char* name;
        int shift, bad;
        bool withBad, opens;
        std::string line;
    };
    const std::string n = std::to_string(nodes);
    for (const Case& c : {Case{"zero_based", 0, 0, false, true, ""},
                          Case{"one_based_unmarked", 1, 0, false, true,
                               "no start_index, node indices run 1.." + n + ": read as 1-based"},
                          Case{"past_the_nodes", 0, nodes, true, false,
                               "face 1 has node index " + n + ", outside 0.." + std::to_string(nodes - 1) +
                                   " (start_index 0)"},
                          Case{"negative", 0, -5, true, false,
                               "face 1 has node index -5, outside 0.." + std::to_string(nodes - 1) +
                                   " (start_index 0)"}}) {
        TempDir dir;
        const std::string path = writeFillStrip(dir, faces, c.shift, c.bad, c.withBad);
        MessageCapture capture;
        MeshResult mesh;
        EXPECT_EQ(openMeshResult(path, mesh), c.opens) << c.name;
        if (c.line.empty()) EXPECT_EQ(capture.text(), "") << c.name;
        else EXPECT_NE(capture.text().find(c.line), std::string::npos) << c.name << ": " << capture.text();
        if (!c.opens) continue;
        ASSERT_EQ(meshFaceCount(mesh), faces) << c.name;
        EXPECT_EQ(mesh.faceNodes[0], 0) << c.name;
        EXPECT_EQ(*std::max_element(mesh.faceNodes.begin(), mesh.faceNodes.end()), nodes - 1) << c.name;
    }
}

TEST(MeshResultDat, MeshInIdOrderAndStepsAsTheDatasetGivesThem) {
    TempDir dir;
    writeTextFile(dir.file("reach.2dm"), kReach2dm);
    writeTextFile(dir.file("reach_results.dat"), kReachDat);
    writeTextFile(dir.file("other.dat"), kReachDat);  // not this mesh's name: not read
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

// The sloped bed's depths are max(0, level - 0.1 x) for levels 4, 6 and 8:
// 2 at x = 20 and 0 at x = 40 in step 1, 0 at x = 80 in every step. Wet is
// above the threshold: a depth equal to it is dry, and with a threshold of
// 0 a node never under water stays out of the envelope.
TEST(MeshResultEnvelope, ADepthEqualToTheThresholdIsDry) {
    const struct {
        double threshold;
        int node;  // on the southern row: x = 10 node
        int arrival;
        int duration;
    } cases[] = {
        {2.0, 2, 2, 2},
        {2.0, 1, 1, 3},
        {0.0, 4, 2, 2},
        {0.0, 7, 3, 1},
        {0.0, 8, envelopeCountNoData, envelopeCountNoData},
        {0.0, 10, envelopeCountNoData, envelopeCountNoData},
    };
    for (const auto& c : cases) {
        MeshResultSource source;
        source.path = fixture("sloped_bed.nc");
        source.quantityName = "depth";
        source.threshold = c.threshold;
        ASSERT_TRUE(openMeshResultSource(source));
        MeshEnvelope envelope;
        std::string error;
        ASSERT_TRUE(computeMeshEnvelope(source, envelope, error)) << error;
        ASSERT_EQ(envelope.steps, 3);
        EXPECT_EQ(envelope.arrival[c.node], c.arrival) << "threshold " << c.threshold << " node " << c.node;
        EXPECT_EQ(envelope.duration[c.node], c.duration) << "threshold " << c.threshold << " node " << c.node;
    }
}

// TIMEUNITS scales the TS times; RT_JULIAN gives the date of time 0 as a
// Julian day, whose whole days begin at noon: 2461100.75 is 2026-03-01 06:00.
TEST(MeshResultDat, TimeUnitsScaleTheStepsAndTheJulianDayIsTheOrigin) {
    const struct {
        const char* unit;
        double seconds;
    } cases[] = {{"Seconds", 1}, {"Minutes", 60}, {"Hours", 3600}, {"Days", 86400}};
    for (const auto& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("reach.2dm"), kReach2dm);
        const std::string steps = "\nTS 0 0.0\n1\n1\n1\n1\n1\nTS 0 1.5\n2\n2\n2\n2\n2\nENDDS\n";
        writeTextFile(dir.file("reach.dat"), std::string("DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND 5\nNC 2\n"
                                                         "NAME \"Water Depth\"\nRT_JULIAN 2461100.75\nTIMEUNITS ") +
                                                 c.unit + steps);
        MeshResult mesh;
        ASSERT_TRUE(openMeshResult(dir.file("reach.2dm"), mesh)) << c.unit;
        EXPECT_EQ(mesh.times, (std::vector<double>{0.0, 1.5 * c.seconds})) << c.unit;
        EXPECT_TRUE(mesh.hasOrigin) << c.unit;
        EXPECT_DOUBLE_EQ(mesh.originSeconds, 1772323200.0 + 6 * 3600) << c.unit;
        EXPECT_EQ(mesh.originText, "2026-03-01 06:00:00") << c.unit;
    }
}

// A bed given as depth below the datum (positive down, as ocean models
// write it) is the elevation negated: the stage over it is the level. Named
// "depth" it is offered as bed_depth: "depth" stays the water's.
TEST(MeshResultUgrid, BedGivenAsDepthBelowTheDatumIsNegated) {
    for (const char* name : {"bed_as_depth.nc", "bed_as_depth_named_depth.nc"}) {
        const std::string path = fixture(name);
        MeshResult mesh;
        ASSERT_TRUE(openMeshResult(path, mesh)) << name;
        const std::vector<double> x = mesh.nodeX;
        std::vector<float> bed;
        for (double v : x) bed.push_back(static_cast<float>(0.1 * v));
        expectSameValues(mesh.bed, bed, std::string("bed of ") + name);
        expectSameValues(step(mesh, "elevation", 0), bed, std::string("elevation of ") + name);
        for (int s = 0; s < 3; ++s)
            expectSameValues(step(mesh, "depth", s), fileValues(path, "mesh2d_waterdepth", s),
                             std::string("depth of ") + name);
        // Where wet (x < 40) the stage is the level of step 1, 4 m.
        const std::vector<float> stage = step(mesh, "stage", 0);
        ASSERT_EQ(stage.size(), x.size());
        for (size_t n = 0; n < x.size(); ++n) {
            if (x[n] >= 40) continue;
            EXPECT_NEAR(stage[n], 4.0f, 1e-5f) << name << " node " << n;
        }
    }
    MeshResult named;
    ASSERT_TRUE(openMeshResult(fixture("bed_as_depth_named_depth.nc"), named));
    expectSameValues(step(named, "bed_depth", 0), fileValues(fixture("bed_as_depth_named_depth.nc"), "depth"),
                     "bed_depth");
}

// Older SWW files name the bed z: it serves as elevation does, so depth
// and every other quantity read as from the same file naming it elevation.
TEST(MeshResultSww, BedNamedZServesAsTheElevation) {
    MeshResult named, older;
    ASSERT_TRUE(openMeshResult(fixture("fixed_bed.sww"), named));
    ASSERT_TRUE(openMeshResult(fixture("bed_named_z.sww"), older));
    for (const char* quantity : {"elevation", "depth", "stage", "speed"})
        for (int s = 0; s < 3; ++s)
            expectSameValues(step(older, quantity, s), step(named, quantity, s),
                             std::string(quantity) + " step " + std::to_string(s));
}

// The older ASCII DAT form: a SCALAR or VECTOR header, ND, NC or NE, STAT
// (whether each step starts with the faces' active flags) and TS with the
// time alone; no NAME, so the file's name names the dataset and tells a
// depth or a velocity.
TEST(MeshResultDat, OlderFormWithoutBegsclIsRead) {
    TempDir dir;
    writeTextFile(dir.file("reach.2dm"), kReach2dm);
    writeTextFile(dir.file("reach_depth.dat"),
                  "SCALAR\nND 5\nST 0\nTS 0.0\n0.0\n0.5\n1.0\n1.5\n2.0\nTS 0.25\n1.0\n1.5\n2.0\n2.5\n3.0\n");
    writeTextFile(dir.file("reach_vel.dat"),
                  "VECTOR\nND 5\nNE 2\nSTAT 1\nTS 0.0\n1\n0\n0.1 0.2\n0.3 0.4\n0.5 0.6\n0.7 0.8\n0.9 1.0\n"
                  "TS 0.25\n1\n1\n1.1 1.2\n1.3 1.4\n1.5 1.6\n1.7 1.8\n1.9 2.0\nENDDS\n");
    MessageCapture capture;
    MeshResult mesh;
    ASSERT_TRUE(openMeshResult(dir.file("reach.2dm"), mesh));
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(mesh.times, (std::vector<double>{0.0, 900.0}));
    expectSameValues(step(mesh, "reach_depth", 1), {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}, "reach_depth");
    expectSameValues(step(mesh, "depth", 0), {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}, "depth");
    // Stage from depth over the 2DM's bed (2, 1, 1.5, 2.5, 0.5).
    expectSameValues(step(mesh, "stage", 1), {3.0f, 2.5f, 3.5f, 5.0f, 3.5f}, "stage");
    // Face 1 (the triangle, nodes 1, 4, 2) inactive at step 0: node 4 touches no active face.
    expectSameValues(step(mesh, "reach_vel", 0), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, NAN, NAN},
                     "reach_vel");
    expectSameValues(step(mesh, "speed", 1),
                     {std::hypot(1.1f, 1.2f), std::hypot(1.3f, 1.4f), std::hypot(1.5f, 1.6f), std::hypot(1.7f, 1.8f),
                      std::hypot(1.9f, 2.0f)},
                     "speed");
}

// Opening says nothing of variables it leaves out (a topology's own bounds
// and connectivities would be named on every open); a scene line asking
// for one hears why, once. Classes (flag_values) are never drawn as
// metres: neither asked for by name nor as the depth they stand in for.
TEST(MeshResultSource, OnlyAQuantityTheSceneAsksForSaysWhyItCannotBeDrawn) {
    const struct {
        const char* file;
        const char* quantity;
        bool opens;
        std::string line;  // after "mesh result PATH: "
    } cases[] = {
        {"bed_on_faces_dimension.nc", "mesh2d_node_z", false,
         "'mesh2d_node_z' holds 3 values a step for 6 nodes: not read"},
        {"bed_on_faces_dimension.nc", "mesh2d_s1", true, ""},
        {"second_time.nc", "mesh2d_other", false, "'mesh2d_other' runs over time2, not the file's time: not read"},
        {"time_last.nc", "mesh2d_turned", false, "'mesh2d_turned' has time as its last dimension: not read"},
        {"depth_classes.nc", "mesh2d_waterdepth", false,
         "'mesh2d_waterdepth' holds classes (flag_values), not values in units: not drawn"},
        {"depth_classes.nc", "depth", false,
         "'depth' would come from mesh2d_waterdepth, which holds classes (flag_values), not values in metres: not "
         "drawn"},
        {"depth_classes.nc", "mesh2d_ucmag", true, ""},
    };
    for (const auto& c : cases) {
        {
            MessageCapture silent;
            MeshResult mesh;
            ASSERT_TRUE(openMeshResult(fixture(c.file), mesh)) << c.file;
            EXPECT_EQ(silent.text(), "") << c.file;
        }
        MessageCapture capture;
        MeshResultSource source;
        source.path = fixture(c.file);
        source.quantityName = c.quantity;
        EXPECT_EQ(openMeshResultSource(source), c.opens) << c.file << " " << c.quantity;
        const std::string expected = c.line.empty() ? "" : "mesh result " + source.path + ": " + c.line + "\n";
        EXPECT_EQ(capture.text(), expected) << c.file << " " << c.quantity;
    }
}

// A classic NetCDF file cut short reads as zeros through the library: it
// says so as it opens, the steps it still holds read as the whole file's,
// the one it lost is refused with a line. Cut within the fixed variables, or
// within the header, or declaring sizes no file holds, it is a damaged
// NetCDF file.
TEST(MeshResultNetcdf, AFileCutShortRefusesWhatItNoLongerHolds) {
    MeshResult whole, cut;
    ASSERT_TRUE(openMeshResult(fixture("sloped_bed.nc"), whole));
    {
        MessageCapture opening;
        ASSERT_TRUE(openMeshResult(fixture("cut_short.nc"), cut));
        EXPECT_EQ(opening.text(), "mesh result " + cut.path + ": the file is cut short after step 2 of 3\n");
    }
    expectSameValues(cut.bed, whole.bed, "bed");
    for (const char* quantity : {"depth", "mesh2d_ucmag"})
        for (int s = 0; s < 2; ++s) expectSameValues(step(cut, quantity, s), step(whole, quantity, s), quantity);
    // The cut falls within the last step's speeds: its depths, whole in the
    // file, go with it, as the step is one record.
    for (const char* quantity : {"depth", "mesh2d_ucmag"}) {
        MessageCapture capture;
        std::vector<float> values;
        EXPECT_FALSE(readMeshStep(cut, findMeshQuantity(cut, quantity), 2, values)) << quantity;
        EXPECT_NE(capture.text().find("step 3 lies past the end of the file, which is cut short after step 2"),
                  std::string::npos)
            << capture.text();
        EXPECT_EQ(capture.lines().size(), 1u) << capture.text();
    }

    for (const char* name : {"cut_in_half.nc", "header_only.nc", "impossible_sizes.nc"}) {
        MessageCapture refused;
        MeshResult mesh;
        EXPECT_FALSE(openMeshResult(fixture(name), mesh)) << name;
        EXPECT_EQ(refused.text().rfind("mesh result " + fixture(name) + ": a damaged NetCDF file: ", 0), 0u)
            << refused.text();
        EXPECT_EQ(refused.lines().size(), 1u) << refused.text();
    }
}

// Cut anywhere, a classic file (of any of its three layouts) never reads as
// zeros: it is refused with one line, or opens whole and each step either
// reads as the whole file's or fails with its line.
TEST(MeshResultNetcdf, ACutAnywhereIsRefusedOrReadsAsTheWholeFile) {
    for (const char* name : {"sloped_bed_classic.nc", "sloped_bed_64bit.nc", "sloped_bed_cdf5.nc"}) {
        MeshResult whole;
        ASSERT_TRUE(openMeshResult(fixture(name), whole)) << name;
        std::string bytes;
        {
            FILE* file = std::fopen(fixture(name).c_str(), "rb");
            ASSERT_NE(file, nullptr);
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
            std::fclose(file);
        }
        TempDir dir;
        const std::string path = dir.file("cut.nc");
        for (size_t length = 0; length < bytes.size(); length += 37) {
            const std::string at = std::string(name) + " at " + std::to_string(length);
            writeTextFile(path, bytes.substr(0, length));
            MessageCapture capture;
            MeshResult cut;
            if (!openMeshResult(path, cut)) {
                EXPECT_EQ(capture.lines().size(), 1u) << at << ": " << capture.text();
                continue;
            }
            ASSERT_EQ(cut.nodeX, whole.nodeX) << at;
            for (const char* quantity : {"depth", "mesh2d_ucmag", "elevation"})
                for (int s = 0; s < 3; ++s) {
                    std::vector<float> values;
                    MessageCapture stepCapture;
                    if (readMeshStep(cut, findMeshQuantity(cut, quantity), s, values))
                        expectSameValues(values, step(whole, quantity, s), quantity + (" " + at));
                    else
                        EXPECT_EQ(stepCapture.lines().size(), 1u) << at;
                }
        }
    }
}

}  // namespace
