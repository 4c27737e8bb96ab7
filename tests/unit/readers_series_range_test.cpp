/*
 * Checks how value ranges are found: over one in-memory layer, over one GeoTIFF read piece by
 * piece or taken from its stored statistics, and over a whole series of files. writeTiff writes
 * each fixture with GDAL's GTiff driver, taking each cell's value from a small function of (x, y)
 * such as cornerValues or rampValues. layerRange settles what a cell counts as, leaving out
 * no-data, NaN and infinities. rasterFileRange applies that to one file and reports whether the
 * file was readable. seriesRange joins many files and prints one line for each file it skips.
 */
#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "readers/series_range.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

void expectRange(const ValueRange& range, double min, double max, const std::string& what) {
    EXPECT_TRUE(range.valid) << what;
    EXPECT_EQ(range.min, min) << what;
    EXPECT_EQ(range.max, max) << what;
}

// In the 1e-10 case the cell holds 1e-10f, which differs from the double 1e-10, yet it is left
// out, so no-data is compared at the cell's float precision.
TEST(LayerRange, LeavesOutNoDataNaNAndInfinities) {
    struct Case {
        const char* label;
        std::vector<float> values;
        double noData;
        bool valid;
        double min, max;
    } cases[] = {
        {"plain", {3, -2, 7.5}, -9999, true, -2, 7.5},
        {"no-data cells", {-9999, 4, -9999, 5}, -9999, true, 4, 5},
        {"NaN and infinities", {nan, inf, -inf, 1}, -9999, true, 1, 1},
        {"no-data only", {-9999, -9999}, -9999, false, 0, 0},
        {"empty", {}, -9999, false, 0, 0},
        {"no-data not a float: compared as the cell holds it", {1e-10f, 2, 3}, 1e-10, true, 2, 3},
        {"no-data beyond float range matches no cell", {5, 6}, 1e300, true, 5, 6},
        {"NaN no-data", {5, nan}, std::nan(""), true, 5, 5},
        {"the viewer's -1e10 for no no-data", {-1e10f, 0}, -1e10, true, 0, 0},
    };
    for (const Case& c : cases) {
        ValueRange range = layerRange(c.values.data(), c.values.size(), c.noData);
        EXPECT_EQ(range.valid, c.valid) << c.label;
        if (c.valid) expectRange(range, c.min, c.max, c.label);
    }
    // A null array gives an invalid range whatever the count.
    EXPECT_FALSE(layerRange(nullptr, 5, 0).valid);
}

// A GeoTIFF with the value of cell (x, y) from valueAt; options as for gdal_translate -co.
void writeTiff(const std::string& path, int width, int height, GDALDataType type, const char* noData,
               double (*valueAt)(int x, int y), std::vector<std::string> options = {}) {
    // Needed before the GTiff driver can be found by name.
    GDALAllRegister();
    std::vector<const char*> list;
    for (const std::string& o : options) list.push_back(o.c_str());
    // GDAL takes creation options as a null-terminated char* array; the strings stay owned by
    // options, which outlives Create.
    list.push_back(nullptr);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.c_str(), width, height, 1, type, const_cast<char**>(list.data()));
    // A fatal assertion here returns only from writeTiff, so the calling test carries on unless it
    // checks for failures itself.
    ASSERT_NE(ds, nullptr);
    GDALRasterBand* band = ds->GetRasterBand(1);
    // A null noData string leaves the band without a no-data value, as d.tif needs.
    if (noData) band->SetNoDataValue(std::stod(noData));
    std::vector<double> values(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) values[static_cast<size_t>(y) * width + x] = valueAt(x, y);
    // Values go in as Float64 and GDAL converts them to the band type; every value used fits
    // Int16, so plain.tif loses nothing.
    EXPECT_EQ(band->RasterIO(GF_Write, 0, 0, width, height, values.data(), width, height, GDT_Float64, 0, 0,
                             nullptr),
              CE_None);
    GDALClose(ds);
}

// Interior values 1..2, the extremes in the far corner of the last piece and
// the first cell, no-data in between.
double cornerValues(int x, int y) {
    // (1099, 69) is the last cell of the 1100 x 70 rasters, so the maximum lies in the final piece
    // whatever the block layout.
    if (x == 0 && y == 0) return -3;
    if (x == 1099 && y == 69) return 42;
    if (x == 7) return -9999;
    return 1 + ((x + y) % 2);
}

double farCorner(int x, int y) { return x == 2099 && y == 2099 ? 42 : x == 0 && y == 0 ? -3 : 1; }

TEST(SeriesRange, ReadsEveryPieceOfStripedAndTiledFilesWithoutStoredStatistics) {
    TempDir dir;
    // Tiles narrower than the raster and a partial last tile both ways; one
    // strip per row; the default strips.
    writeTiff(dir.file("tiled.tif"), 1100, 70, GDT_Float32, "-9999", cornerValues,
              {"TILED=YES", "BLOCKXSIZE=64", "BLOCKYSIZE=64"});
    writeTiff(dir.file("rows.tif"), 1100, 70, GDT_Float32, "-9999", cornerValues, {"BLOCKYSIZE=1"});
    writeTiff(dir.file("plain.tif"), 1100, 70, GDT_Int16, "-9999", cornerValues);
    // One strip of 4.4 M cells: too large a block to hold, read in row bands.
    writeTiff(dir.file("one_strip.tif"), 2100, 2100, GDT_Float32, "-9999", farCorner, {"BLOCKYSIZE=2100"});
    for (const char* name : {"tiled.tif", "rows.tif", "plain.tif", "one_strip.tif"}) {
        bool readable = false;
        std::string reason;
        // None of these files has stored statistics, so useStored set to true still reads every
        // cell.
        expectRange(rasterFileRange(dir.file(name), true, readable, reason), -3, 42, name);
        EXPECT_TRUE(readable) << name;
    }
}

double smallValues(int x, int) { return x == 0 ? 1e-10 : 0.25 * x; }
double bigValues(int x, int) { return x == 0 ? -9999 : 100 + x; }
double onlyNoData(int, int) { return -9999; }
// x = 1 is NaN and x = 2 is HUGE_VAL (infinity), so d.tif contributes only 3 and 6.
double withNaN(int x, int) { return x == 1 ? std::nan("") : x == 2 ? HUGE_VAL : x + 3; }

TEST(SeriesRange, CombinesFilesSkipsUnreadableOnesWithOneLineEach) {
    TempDir dir;
    // Float32 no-data 1e-10 is stored as the nearest float: those cells still
    // count as no-data.
    writeTiff(dir.file("a.tif"), 5, 3, GDT_Float32, "1e-10", smallValues);
    writeTiff(dir.file("b.tif"), 5, 3, GDT_Float64, "-9999", bigValues);
    writeTiff(dir.file("c.tif"), 4, 4, GDT_Float32, "-9999", onlyNoData);
    writeTiff(dir.file("d.tif"), 4, 1, GDT_Float32, nullptr, withNaN);
    writeTextFile(dir.file("text.tif"), "not a raster\n");

    MessageCapture messages;
    ValueRange range = seriesRange({dir.file("a.tif"), dir.file("missing.tif"), dir.file("b.tif"), dir.file("c.tif"),
                                    dir.file("d.tif"), dir.file("text.tif")});
    std::string output = messages.take();
    // a.tif gives 0.25 to 1 (its 1e-10 cell is no-data), b.tif 101 to 104 and d.tif 3 to 6; c.tif
    // adds nothing, so the series spans 0.25 to 104.
    expectRange(range, 0.25, 104, "series");
    // c.tif holds only no-data yet is readable, so it gets no line; only the missing file and the
    // text file do.
    EXPECT_EQ(output, "series range: " + dir.file("missing.tif") + " skipped: not a raster GDAL can open\n" +
                          "series range: " + dir.file("text.tif") + " skipped: not a raster GDAL can open\n");

    EXPECT_FALSE(seriesRange({dir.file("c.tif")}).valid);
    EXPECT_FALSE(seriesRange({}).valid);
    EXPECT_EQ(messages.take(), "");
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double rampValues(int x, int y) { return x + 10 * y; }  // 0..99 on 10 x 10

TEST(SeriesRange, UsesExactStoredStatisticsUnlessToldNot) {
    TempDir dir;
    GDALAllRegister();
    // Statistics in the file, set deliberately wider than the data so their
    // use shows.
    writeTiff(dir.file("set.tif"), 10, 10, GDT_Float32, nullptr, rampValues);
    {
        GDALDataset* ds = GDALDataset::Open(dir.file("set.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_UPDATE);
        ASSERT_NE(ds, nullptr);
        ds->GetRasterBand(1)->SetStatistics(-500, 500, 0, 1);
        GDALClose(ds);
    }
    // Statistics computed by GDAL into the side-car .aux.xml (what
    // gdalinfo -stats does), then edited so their use shows.
    writeTiff(dir.file("aux.tif"), 10, 10, GDT_Float32, nullptr, rampValues);
    {
        GDALDataset* ds = GDALDataset::Open(dir.file("aux.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
        ASSERT_NE(ds, nullptr);
        double min, max, mean, sd;
        // Exact statistics (approximation not allowed), which GDAL writes to the side-car file
        // read below.
        ASSERT_EQ(ds->GetRasterBand(1)->ComputeStatistics(FALSE, &min, &max, &mean, &sd, nullptr, nullptr), CE_None);
        GDALClose(ds);
    }
    std::string aux = readText(dir.file("aux.tif.aux.xml"));
    ASSERT_NE(aux.find("STATISTICS_MAXIMUM\">99<"), std::string::npos) << aux;
    // Only the maximum is edited, so the stored range read back is 0 to 777.
    writeTextFile(dir.file("aux.tif.aux.xml"),
                  std::regex_replace(aux, std::regex("STATISTICS_MAXIMUM\">99<"), "STATISTICS_MAXIMUM\">777<"));
    // Approximate statistics are not taken.
    writeTiff(dir.file("approx.tif"), 10, 10, GDT_Float32, nullptr, rampValues);
    {
        GDALDataset* ds = GDALDataset::Open(dir.file("approx.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_UPDATE);
        ASSERT_NE(ds, nullptr);
        ds->GetRasterBand(1)->SetStatistics(-500, 500, 0, 1);
        // Marked approximate, these -500..500 statistics must be ignored and the cells read
        // instead, giving 0 to 99.
        ds->GetRasterBand(1)->SetMetadataItem("STATISTICS_APPROXIMATE", "YES");
        GDALClose(ds);
    }

    struct Case {
        const char* name;
        bool useStored;
        double min, max;
    } cases[] = {
        {"set.tif", true, -500, 500}, {"set.tif", false, 0, 99}, {"aux.tif", true, 0, 777},
        {"aux.tif", false, 0, 99},    {"approx.tif", true, 0, 99},
    };
    for (const Case& c : cases) {
        bool readable = false;
        std::string reason;
        ValueRange range = rasterFileRange(dir.file(c.name), c.useStored, readable, reason);
        expectRange(range, c.min, c.max, std::string(c.name) + (c.useStored ? " stored" : " streamed"));
    }
    // Reading leaves no statistics behind where there were none.
    writeTiff(dir.file("none.tif"), 10, 10, GDT_Float32, nullptr, rampValues);
    // Streaming the cells to find the range must not write statistics, which would leave a
    // side-car file behind.
    seriesRange({dir.file("none.tif")});
    EXPECT_FALSE(std::ifstream(dir.file("none.tif.aux.xml")).good());
}

}  // namespace
