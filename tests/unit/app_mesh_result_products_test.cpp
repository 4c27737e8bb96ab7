// The probe, hydrograph and envelope of mesh results against the file read
// straight through the netCDF library: exact at nodes, linear within
// triangles, the face's own value for face data.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gdal.h>
#include <netcdf.h>

#include <gtest/gtest.h>

#include "app/mesh_result_products.h"
#include "app/probe.h"
#include "readers/envelope.h"
#include "readers/mesh_result_reader.h"
#include "readers/cell_lookup.h"
#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// Step `step` of a time-varying variable, or all of a fixed one, as the file holds it.
template <class T>
std::vector<T> fileValues(const std::string& path, const std::string& name, int step = 0) {
    int ncid = -1, varid = -1, dims = 0;
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
    EXPECT_EQ(nc_inq_varid(ncid, name.c_str(), &varid), NC_NOERR) << name;
    nc_inq_varndims(ncid, varid, &dims);
    int dimids[2] = {0, 0};
    nc_inq_vardimid(ncid, varid, dimids);
    size_t lengths[2] = {1, 1};
    for (int d = 0; d < dims; ++d) nc_inq_dimlen(ncid, dimids[d], &lengths[d]);
    const bool timed = dims == 2 && name != "mesh2d_face_nodes";
    std::vector<T> values(timed ? lengths[1] : lengths[0] * (dims == 2 ? lengths[1] : 1));
    size_t start[2] = {static_cast<size_t>(step), 0}, count[2] = {1, lengths[1]};
    int status = 0;
    if constexpr (std::is_same_v<T, float>)
        status = timed ? nc_get_vara_float(ncid, varid, start, count, values.data())
                       : nc_get_var_float(ncid, varid, values.data());
    else if constexpr (std::is_same_v<T, double>)
        status = nc_get_var_double(ncid, varid, values.data());
    else
        status = nc_get_var_int(ncid, varid, values.data());
    EXPECT_EQ(status, NC_NOERR) << name;
    nc_close(ncid);
    return values;
}

class MeshResultProbe : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(meshResultFixtures().empty());
        path = meshResultFixtures() + "/sloped_bed.nc";
        x = fileValues<double>(path, "mesh2d_node_x");
        y = fileValues<double>(path, "mesh2d_node_y");
        corners = fileValues<int>(path, "mesh2d_face_nodes");
    }

    void load(const std::string& quantity) {
        ctx = ViewerContext{};
        const std::string scene = dir.file("scene.txt");
        writeTextFile(scene, "mesh_result " + path + " " + quantity + " 0 0 255\n");
        double px = 0, py = 0, pz = 0;
        MessageCapture quiet;
        ASSERT_TRUE(loadSceneFile(scene, ctx, px, py, pz));
        ASSERT_EQ(ctx.layers.meshes.size(), 1u) << quiet.text();
    }

    // The probe's value at (px, py) as a number; NaN for no-data or outside.
    double probe(double px, double py) {
        bool inside = false;
        const std::string text = meshProbeText(ctx.layers.meshes[0], px, py, inside);
        const std::string value = text.substr(text.rfind(' ') + 1);
        return inside && value != "no-data" ? std::strtod(value.c_str(), nullptr) : NAN;
    }

    TempDir dir;
    ViewerContext ctx;
    std::string path;
    std::vector<double> x, y;
    std::vector<int> corners;  // three per face
};

// At every node the probe prints the file's value, and the hydrograph holds
// it at every step; inside each face (at weights 0.2, 0.3, 0.5 of its
// corners) the value is the corners' values so weighted.
TEST_F(MeshResultProbe, NodeDataIsExactAtNodesAndLinearWithinFaces) {
    load("depth");
    const std::vector<float> depth = fileValues<float>(path, "mesh2d_waterdepth", 0);
    for (size_t k = 0; k < x.size(); ++k) {
        bool inside = false;
        const std::string text = meshProbeText(ctx.layers.meshes[0], x[k], y[k], inside);
        EXPECT_EQ(text, path + " depth " + shortestFloatText(depth[k])) << "node " << k;
    }
    for (size_t f = 0; 3 * f + 2 < corners.size(); ++f) {
        const int a = corners[3 * f], b = corners[3 * f + 1], c = corners[3 * f + 2];
        const double px = 0.2 * x[a] + 0.3 * x[b] + 0.5 * x[c], py = 0.2 * y[a] + 0.3 * y[b] + 0.5 * y[c];
        const double expected = 0.2 * depth[a] + 0.3 * depth[b] + 0.5 * depth[c];
        EXPECT_NEAR(probe(px, py), expected, 1e-5) << "face " << f;
    }
    for (size_t node : {size_t{0}, size_t{14}, size_t{40}}) {
        const std::vector<HydrographRow> rows = meshHydrograph(ctx, x[node], y[node]);
        ASSERT_EQ(rows.size(), 3u);
        for (int step = 0; step < 3; ++step) {
            const float want = fileValues<float>(path, "mesh2d_waterdepth", step)[node];
            EXPECT_EQ(rows[step].cell.value, want) << "node " << node << " step " << step;
            // Drawn at bed + depth where wet.
            EXPECT_EQ(rows[step].stackedValid, want > 0.01f);
            if (rows[step].stackedValid) {
                EXPECT_FLOAT_EQ(rows[step].stacked, 0.1f * x[node] + want);
            }
        }
    }
}

// Face data: anywhere inside a face the probe gives that face's value.
TEST_F(MeshResultProbe, FaceDataIsTheFacesOwnValue) {
    load("mesh2d_ucmag");
    const std::vector<float> speed = fileValues<float>(path, "mesh2d_ucmag", 0);
    for (size_t f = 0; 3 * f + 2 < corners.size(); ++f) {
        const int a = corners[3 * f], b = corners[3 * f + 1], c = corners[3 * f + 2];
        for (const double wa : {0.6, 0.2, 0.1}) {
            const double wb = (1 - wa) / 2;
            const double px = wa * x[a] + wb * x[b] + wb * x[c], py = wa * y[a] + wb * y[b] + wb * y[c];
            EXPECT_EQ(probe(px, py), std::strtod(shortestFloatText(speed[f]).c_str(), nullptr)) << "face " << f;
        }
    }
}

// Off the mesh: "outside", and the line says no layer holds the point.
TEST_F(MeshResultProbe, OffTheMeshIsOutside) {
    load("depth");
    EXPECT_EQ(probeLine(ctx, 150, 20), "probe x 150.000 y 20.000: " + path + " depth outside outside every grid");
    EXPECT_EQ(probeLine(ctx, 15, 25), "probe x 15.000 y 25.000: " + path + " depth 2.5");
}

// The envelope over the three steps, written as UGRID: read back through the
// netCDF library it holds, per node, the greatest depth over the steps where
// the depth is above 0.01, the first such step and their number (no-data for
// nodes never wet); our own reader opens it as a mesh with those on its
// nodes. Rasterised, a cell takes the maximum linear over its triangle.
TEST_F(MeshResultProbe, TheEnvelopeHoldsMaximumArrivalAndDurationPerNode) {
    load("depth");
    std::string error;
    ASSERT_TRUE(writeMeshSeriesEnvelope(ctx, dir.path, 5, error)) << error;
    const std::string written = dir.file("envelope.nc");
    const std::vector<float> maximum = fileValues<float>(written, "envelope_max");
    const std::vector<int> arrival = fileValues<int>(written, "envelope_arrival");
    const std::vector<int> duration = fileValues<int>(written, "envelope_duration");
    ASSERT_EQ(maximum.size(), x.size());
    std::vector<std::vector<float>> steps;
    for (int step = 0; step < 3; ++step) steps.push_back(fileValues<float>(path, "mesh2d_waterdepth", step));
    int wetNodes = 0, dryNodes = 0;
    for (size_t k = 0; k < x.size(); ++k) {
        float most = envelopeMaximumNoData;
        int first = envelopeCountNoData, count = 0;
        for (int step = 0; step < 3; ++step) {
            if (!(steps[step][k] > 0.01f)) continue;
            if (first < 0) first = step + 1;
            most = count++ == 0 ? steps[step][k] : std::max(most, steps[step][k]);
        }
        EXPECT_EQ(maximum[k], most) << "node " << k;
        EXPECT_EQ(arrival[k], first) << "node " << k;
        EXPECT_EQ(duration[k], count == 0 ? envelopeCountNoData : count) << "node " << k;
        ++(count == 0 ? dryNodes : wetNodes);
    }
    EXPECT_GT(wetNodes, 0);
    EXPECT_GT(dryNodes, 0);

    MeshResult reopened;
    ASSERT_TRUE(openMeshResult(written, reopened));
    EXPECT_EQ(reopened.nodeX, x);
    const int q = findMeshQuantity(reopened, "envelope_max");
    ASSERT_GE(q, 0);
    EXPECT_EQ(reopened.quantities[q].location, MeshLocation::Node);

    // Cells of 5 m from (0, 0), rows from the top at y = 50: the maximum is
    // 8 - 0.1 x wherever every corner was ever wet (x up to 70).
    GDALAllRegister();
    GDALDatasetH raster = GDALOpen(dir.file("envelope_max.tif").c_str(), GA_ReadOnly);
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(GDALGetRasterXSize(raster), 20);
    ASSERT_EQ(GDALGetRasterYSize(raster), 10);
    std::vector<float> cells(200);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(raster, 1), GF_Read, 0, 0, 20, 10, cells.data(), 20, 10, GDT_Float32,
                           0, 0),
              CE_None);
    GDALClose(raster);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 20; ++column) {
            const double cx = 5 * column + 2.5;
            const float cell = cells[row * 20 + column];
            if (cx < 70) {
                EXPECT_NEAR(cell, 8 - 0.1 * cx, 1e-5) << column << "," << row;
            } else if (cx > 80) {
                EXPECT_EQ(cell, envelopeMaximumNoData) << column << "," << row;
            }
        }
}

}  // namespace
