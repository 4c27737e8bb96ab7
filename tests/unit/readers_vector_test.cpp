/*
 * Tests readVectorFile by first writing small point, multipoint, line, multiline and polygon
 * sources through GDAL/OGR drivers into a temporary directory. Each source is read back while
 * console output is captured. The filled VectorLayer is then checked: its points, polylines,
 * vertexCount, has and show flags and minimum X and Y. The progress text is checked too: each
 * layer name on its own line, then "reading N features", dots and "done". In these cases there is
 * one dot per feature read into points or lines, plus three before done, so 5 features give 8
 * dots, while the polygon layer gives only the three.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include "readers/vector_reader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

struct LayerSpec {
    std::string name;
    OGRwkbGeometryType type;
    std::vector<std::string> wkt;  // one per feature; "" is a feature without geometry
};

// Creates a vector-only dataset (zero raster size and bands), with one layer per spec and no
// spatial reference. An ASSERT failure here leaves only this helper, not the calling test.
void writeSource(const char* driverName, const std::string& path, const std::vector<LayerSpec>& layers) {
    // Drivers must be registered before they can be looked up by name.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    ASSERT_NE(driver, nullptr);
    GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    for (const LayerSpec& spec : layers) {
        OGRLayer* layer = ds->CreateLayer(spec.name.c_str(), nullptr, spec.type, nullptr);
        ASSERT_NE(layer, nullptr);
        for (const std::string& wkt : spec.wkt) {
            OGRFeature feature(layer->GetLayerDefn());
            if (!wkt.empty()) {
                OGRGeometry* geometry = nullptr;
                ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &geometry), OGRERR_NONE) << wkt;
                // The feature takes ownership of the geometry, so it is not freed here.
                feature.SetGeometryDirectly(geometry);
            }
            ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
        }
    }
    // Closing writes the dataset to disk before the test reads it back.
    GDALClose(ds);
}

struct Read {
    VectorLayer layer;
    std::string output;
};

// The capture must be live before the read and is read after it, so the layer names and progress
// dots end up in output.
Read readVector(const std::string& path) {
    Read r;
    MessageCapture messages;
    readVectorFile(path, r.layer);
    r.output = messages.text();
    return r;
}

// Coordinates are compared exactly, since every value in these tests is a small whole number.
void expectPoints(const std::vector<Point3>& actual, const std::vector<Point3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(actual[k].x, expected[k].x) << k;
        EXPECT_EQ(actual[k].y, expected[k].y) << k;
        EXPECT_EQ(actual[k].z, expected[k].z) << k;
    }
}

TEST(VectorReader, PointLayerSkipsFeatureWithoutGeometry) {
    TempDir dir;
    writeSource("ESRI Shapefile", dir.file("wells.shp"),
                {{"wells", wkbPoint, {"POINT (1 2)", "POINT (-3 4)", "", "POINT (5 -6)", "POINT (7 8)"}}});
    Read r = readVector(dir.file("wells.shp"));
    EXPECT_EQ(r.output, "wells\nreading 5 features........done\n");
    // The feature without geometry is dropped but still gets a dot: 5 features, 4 points, 8 dots.
    expectPoints(r.layer.points, {{1, 2, 0}, {-3, 4, 0}, {5, -6, 0}, {7, 8, 0}});
    EXPECT_EQ(r.layer.vertexCount, 4);
    EXPECT_TRUE(r.layer.hasPoints);
    EXPECT_TRUE(r.layer.showPoints);
    EXPECT_FALSE(r.layer.hasLines);
    EXPECT_FALSE(r.layer.showLines);
    EXPECT_TRUE(r.layer.lines.empty());
    EXPECT_EQ(r.layer.minX, -3);
    // The minimums are taken across all points: x -3 from the second point and y -6 from the
    // fourth.
    EXPECT_EQ(r.layer.minY, -6);
}

TEST(VectorReader, MultipointsInFeatureAndMemberOrder) {
    TempDir dir;
    writeSource("GPKG", dir.file("m.gpkg"),
                {{"gauges", wkbMultiPoint,
                  {"MULTIPOINT ((1 1),(2 2),(3 3))", "MULTIPOINT ((4 4),(5 5),(6 6),(7 -7))"}}});
    VectorLayer layer;
    // The test sets it to false first, so that the check below shows the reader turning it on.
    layer.showPoints = false;  // the reader sets it for multipoints
    MessageCapture messages;
    readVectorFile(dir.file("m.gpkg"), layer);
    EXPECT_EQ(messages.text(), "gauges\nreading 2 features.....done\n");
    expectPoints(layer.points, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0}, {7, -7, 0}});
    EXPECT_EQ(layer.vertexCount, 7);
    EXPECT_TRUE(layer.hasPoints);
    EXPECT_TRUE(layer.showPoints);
    EXPECT_EQ(layer.minX, 1);
    EXPECT_EQ(layer.minY, -7);
}

TEST(VectorReader, ShapefileLinesAreFlatPolylines) {
    TempDir dir;
    writeSource("ESRI Shapefile", dir.file("roads.shp"),
                {{"roads", wkbLineString, {"LINESTRING (10 20, 11 21, 12 19)", "LINESTRING (5 30, 6 31)"}}});
    Read r = readVector(dir.file("roads.shp"));
    EXPECT_EQ(r.output, "roads\nreading 2 features.....done\n");
    ASSERT_EQ(r.layer.lines.size(), 2u);
    // A layer with no Z gets z 0 at each vertex.
    expectPoints(r.layer.lines[0], {{10, 20, 0}, {11, 21, 0}, {12, 19, 0}});
    expectPoints(r.layer.lines[1], {{5, 30, 0}, {6, 31, 0}});
    EXPECT_EQ(r.layer.vertexCount, 5);
    EXPECT_TRUE(r.layer.hasLines);
    EXPECT_TRUE(r.layer.showLines);
    EXPECT_TRUE(r.layer.showPoints);  // from creation
    EXPECT_FALSE(r.layer.hasPoints);
    EXPECT_TRUE(r.layer.points.empty());
    EXPECT_EQ(r.layer.minX, 5);
    EXPECT_EQ(r.layer.minY, 19);
}

TEST(VectorReader, LinesWithZKeepTheirHeights) {
    TempDir dir;
    writeSource("GPKG", dir.file("z.gpkg"),
                {{"levees", wkbLineString25D, {"LINESTRING Z (1 2 3, 4 5 6)", "LINESTRING Z (7 8 9, 1 1 -1)"}}});
    Read r = readVector(dir.file("z.gpkg"));
    ASSERT_EQ(r.layer.lines.size(), 2u);
    expectPoints(r.layer.lines[0], {{1, 2, 3}, {4, 5, 6}});
    expectPoints(r.layer.lines[1], {{7, 8, 9}, {1, 1, -1}});
    EXPECT_EQ(r.layer.vertexCount, 4);
    EXPECT_TRUE(r.layer.hasLines);
}

// Each member of a multi-line string is a polyline of its own.
TEST(VectorReader, MultiLineMembersBecomePolylines) {
    // vertexCount counts vertices over all polylines: 3 + 2 from the multi-line and 2 from the
    // line, 7 in all.
    TempDir dir;
    writeSource("ESRI Shapefile", dir.file("rivers.shp"),
                {{"rivers", wkbLineString,
                  {"MULTILINESTRING ((0 0, 1 1, 2 0),(5 5, 6 6))", "LINESTRING (9 9, 8 8)"}}});
    Read r = readVector(dir.file("rivers.shp"));
    ASSERT_EQ(r.layer.lines.size(), 3u);
    expectPoints(r.layer.lines[0], {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    expectPoints(r.layer.lines[1], {{5, 5, 0}, {6, 6, 0}});
    expectPoints(r.layer.lines[2], {{9, 9, 0}, {8, 8, 0}});
    EXPECT_EQ(r.layer.vertexCount, 7);
}

TEST(VectorReader, PolygonLayerStoresNothing) {
    TempDir dir;
    writeSource("ESRI Shapefile", dir.file("lakes.shp"),
                {{"lakes", wkbPolygon, {"POLYGON ((0 0, 1 0, 1 1, 0 0))", "POLYGON ((5 5, 6 5, 6 6, 5 5))"}}});
    Read r = readVector(dir.file("lakes.shp"));
    // No polygon vertex is stored, so the minimums stay 0 and no dot is printed for the two
    // features.
    EXPECT_EQ(r.output, "lakes\nreading 2 features...done\n");
    EXPECT_TRUE(r.layer.points.empty());
    EXPECT_TRUE(r.layer.lines.empty());
    EXPECT_EQ(r.layer.vertexCount, 0);
    EXPECT_FALSE(r.layer.hasPoints);
    EXPECT_FALSE(r.layer.hasLines);
    EXPECT_FALSE(r.layer.showLines);
    EXPECT_EQ(r.layer.minX, 0);
    EXPECT_EQ(r.layer.minY, 0);
}

TEST(VectorReader, ListsEveryLayerAndReadsTheFirst) {
    TempDir dir;
    writeSource("GPKG", dir.file("three.gpkg"),
                {{"alpha", wkbPoint, {"POINT (1 1)"}},
                 {"beta", wkbPoint, {"POINT (2 2)", "POINT (3 3)"}},
                 {"gamma", wkbLineString, {"LINESTRING (0 0, 1 1)"}}});
    Read r = readVector(dir.file("three.gpkg"));
    // Every layer name is printed, but only the first layer, alpha with its one point, is read.
    EXPECT_EQ(r.output, "alpha\nbeta\ngamma\nreading 1 features....done\n");
    expectPoints(r.layer.points, {{1, 1, 0}});
    EXPECT_TRUE(r.layer.lines.empty());
}

TEST(VectorReader, AboutTenDotsForLargerLayers) {
    TempDir dir;
    std::vector<std::string> points;
    for (int k = 0; k < 25; ++k) points.push_back("POINT (" + std::to_string(k) + " 0)");
    writeSource("GPKG", dir.file("many.gpkg"), {{"many", wkbPoint, points}});
    Read r = readVector(dir.file("many.gpkg"));
    // Dots before features 0, 2, 4, ..., 24.
    EXPECT_EQ(r.output, "many\nreading 25 features" + std::string(13, '.') + "...done\n");
    EXPECT_EQ(r.layer.vertexCount, 25);
}

TEST(VectorReader, SourceWithoutLayersReadsNothing) {
    TempDir dir;
    // A source with no layers prints a message naming the path and leaves the layer empty.
    writeSource("SQLite", dir.file("empty.sqlite"), {});
    Read r = readVector(dir.file("empty.sqlite"));
    EXPECT_EQ(r.output, "no layer to read in " + dir.file("empty.sqlite") + "\n");
    EXPECT_EQ(r.layer.vertexCount, 0);
    EXPECT_TRUE(r.layer.lines.empty());
}

TEST(VectorReader, NoVectorDataIsReportedAndLeavesTheRecord) {
    TempDir dir;
    writeTextFile(dir.file("roads.shp"), "not a shapefile");
    VectorLayer layer;
    layer.name = "roads";
    MessageCapture messages;
    // A source that fails to open makes the call return false, prints "Open failed." and leaves
    // the record as it was, name included.
    EXPECT_FALSE(readVectorFile(dir.file("roads.shp"), layer));
    EXPECT_EQ(messages.text(), "Open failed.\n");
    EXPECT_EQ(layer.name, "roads");
    EXPECT_EQ(layer.vertexCount, 0);
}

}  // namespace
