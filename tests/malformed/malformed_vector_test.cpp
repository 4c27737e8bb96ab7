// Odd vector sources through readVectorFile and the vector geometry: empty
// geometries, empty layers, features of another type than their layer,
// layers of no usable type and coordinates that are no numbers. Sources
// without a layer, polygon layers and features without geometry are covered
// by tests/unit/readers_vector_test.cpp (see tests/malformed/README.md).
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include "geometry/vector_geometry.h"
#include "readers/vector_reader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// One GeoPackage layer; each feature from WKT ("" for none) or, for
// coordinates WKT cannot spell, a point made here.
struct Feature {
    std::string wkt;
    bool nanPoint = false;
};

struct VectorCase {
    const char* name;
    OGRwkbGeometryType layerType;
    std::vector<Feature> features;
    std::string console;
    std::function<void(const VectorLayer&, const VectorGeometry&)> check;
};

void PrintTo(const VectorCase& c, std::ostream* out) { *out << c.name; }

void writeLayer(const std::string& path, OGRwkbGeometryType type, const std::vector<Feature>& features) {
    GDALAllRegister();
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GPKG")->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayer* layer = ds->CreateLayer("things", nullptr, type, nullptr);
    ASSERT_NE(layer, nullptr);
    for (const Feature& f : features) {
        OGRFeature feature(layer->GetLayerDefn());
        if (f.nanPoint) {
            feature.SetGeometryDirectly(new OGRPoint(NAN, NAN));
        } else if (!f.wkt.empty()) {
            OGRGeometry* geometry = nullptr;
            ASSERT_EQ(OGRGeometryFactory::createFromWkt(f.wkt.c_str(), nullptr, &geometry), OGRERR_NONE) << f.wkt;
            feature.SetGeometryDirectly(geometry);
        }
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    GDALClose(ds);
}

class MalformedVector : public testing::TestWithParam<VectorCase> {};

TEST_P(MalformedVector, ReadAndBuilt) {
    const VectorCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("v.gpkg");
    writeLayer(path, c.layerType, c.features);
    VectorLayer layer;
    MessageCapture messages;
    readVectorFile(path, layer);
    const std::string console = messages.text();
    EXPECT_EQ(console, c.console);
    const VectorGeometry g = computeVectorGeometry(layer, 0, 0);
    EXPECT_FALSE(g.failed);
    EXPECT_EQ(g.positions.size(), 3u * layer.vertexCount);
    c.check(layer, g);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedVector,
    testing::Values(
        VectorCase{"NoFeatures", wkbLineString, {}, "things\nreading 0 features...done\n",
                   [](const VectorLayer& l, const VectorGeometry& g) {
                       EXPECT_TRUE(l.hasLines);
                       EXPECT_EQ(l.vertexCount, 0);
                       EXPECT_TRUE(g.lineLengths.empty());
                       // No vertex, so no corner for the scene origin.
                       EXPECT_EQ(l.minX, 0);
                   }},
        // An empty line string is a polyline of no points: a strip of length 0.
        VectorCase{"EmptyLineStrings", wkbLineString, {{"LINESTRING EMPTY"}, {"LINESTRING (5 6, 7 8)"}, {"MULTILINESTRING EMPTY"}},
                   "things\nreading 3 features......done\n",
                   [](const VectorLayer& l, const VectorGeometry& g) {
                       ASSERT_EQ(l.lines.size(), 2u);
                       EXPECT_TRUE(l.lines[0].empty());
                       EXPECT_EQ(l.vertexCount, 2);
                       EXPECT_EQ(g.lineLengths, (std::vector<int32_t>{0, 2}));
                       EXPECT_EQ(l.minX, 5);
                       EXPECT_EQ(l.minY, 6);
                   }},
        VectorCase{"EmptyMultiPoint", wkbMultiPoint, {{"MULTIPOINT EMPTY"}, {"MULTIPOINT ((1 2), (3 4))"}},
                   "things\nreading 2 features.....done\n",
                   [](const VectorLayer& l, const VectorGeometry&) {
                       EXPECT_EQ(l.points.size(), 2u);
                       EXPECT_EQ(l.vertexCount, 2);
                   }},
        // GeoPackage spells an empty point with NaN coordinates: it is kept
        // as a point that is drawn nowhere and takes no part in the corner.
        VectorCase{"EmptyPoint", wkbPoint, {{"POINT EMPTY"}, {"POINT (10 20)"}}, "things\nreading 2 features.....done\n",
                   [](const VectorLayer& l, const VectorGeometry&) {
                       ASSERT_EQ(l.points.size(), 2u);
                       EXPECT_TRUE(std::isnan(l.points[0].x) && std::isnan(l.points[0].y));
                       EXPECT_EQ(l.points[1].x, 10);
                       EXPECT_EQ(l.minX, 10);
                       EXPECT_EQ(l.minY, 20);
                   }},
        // NaN coordinates are stored and drawn nowhere; they take no part in the corner.
        VectorCase{"NaNPoint", wkbPoint, {{"", true}, {"POINT (10 20)"}}, "things\nreading 2 features.....done\n",
                   [](const VectorLayer& l, const VectorGeometry& g) {
                       ASSERT_EQ(l.points.size(), 2u);
                       EXPECT_TRUE(std::isnan(g.positions[0]));
                       EXPECT_EQ(l.minX, 10);
                       EXPECT_EQ(l.minY, 20);
                   }},
        // Features of another type than their layer are skipped.
        VectorCase{"LineInAPointLayer", wkbPoint, {{"LINESTRING (0 0, 1 1)"}, {"POINT (3 4)"}},
                   "things\nreading 2 features.....done\n",
                   [](const VectorLayer& l, const VectorGeometry&) {
                       EXPECT_EQ(l.points.size(), 1u);
                       EXPECT_EQ(l.vertexCount, 1);
                   }},
        // A layer of mixed type (GEOMETRY) has no branch: nothing is read.
        VectorCase{"MixedLayer", wkbUnknown, {{"POINT (1 2)"}, {"LINESTRING (0 0, 1 1)"}},
                   "things\nreading 2 features...done\n",
                   [](const VectorLayer& l, const VectorGeometry& g) {
                       EXPECT_FALSE(l.hasPoints || l.hasLines);
                       EXPECT_EQ(l.vertexCount, 0);
                       EXPECT_TRUE(g.positions.empty());
                   }},
        VectorCase{"GeometryCollections", wkbGeometryCollection,
                   {{"GEOMETRYCOLLECTION (POINT (1 2))"}, {"GEOMETRYCOLLECTION EMPTY"}},
                   "things\nreading 2 features...done\n",
                   [](const VectorLayer& l, const VectorGeometry&) {
                       EXPECT_EQ(l.vertexCount, 0);
                       EXPECT_TRUE(l.points.empty() && l.lines.empty());
                   }}),
    [](const testing::TestParamInfo<VectorCase>& info) { return info.param.name; });

}  // namespace
