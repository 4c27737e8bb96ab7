// Where a series lies: from its files' georeference, and its cells ever wet.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/series_extent.h"
#include "tests/support/test_support.h"

namespace {

// A 6 x 4 raster with cells of 10 whose north-west corner is at (1000, 2040):
// cell centres x 1005..1055, y 2035..2005.
RasterSpec series(std::vector<double> rows, bool noData = true) {
    RasterSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.geoTransform = {1000, 10, 0, 2040, 0, -10};
    spec.hasNoData = noData;
    spec.rowsTopDown = std::move(rows);
    return spec;
}

// The value the cases write into no-data cells.
const double N = -9999;

}  // namespace

TEST(SeriesExtent, FootprintIsTheCellCentresAsTheGridReaderPlacesThem) {
    TempDir dir;
    writeRaster(dir.file("a.tif"), series(std::vector<double>(24, 1.0)));
    // Centres, not edges: the first column's centre is 1000 + 10 / 2 = 1005 and the last row's is
    // 2040 - 35 = 2005.
    const MapRect rect = rasterFootprint(dir.file("a.tif"));
    ASSERT_TRUE(rect.valid);
    EXPECT_EQ(rect.minX, 1005);
    EXPECT_EQ(rect.maxX, 1055);
    EXPECT_EQ(rect.minY, 2005);
    EXPECT_EQ(rect.maxY, 2035);
    // A file GDAL cannot open and a file that does not exist both give an invalid rectangle.
    writeTextFile(dir.file("b.tif"), "no raster");
    EXPECT_FALSE(rasterFootprint(dir.file("b.tif")).valid);
    EXPECT_FALSE(rasterFootprint(dir.file("missing.tif")).valid);
}

TEST(SeriesExtent, WetCellsOfEveryFileInOnePass) {
    // Rows north first. Each case: the files, the threshold, the wet
    // rectangle of centres (or none) and the greatest wet value.
    struct Case {
        const char* name;
        std::vector<std::vector<double>> files;
        double threshold;
        bool wet;
        double minX, maxX, minY, maxY, greatest;
    } cases[] = {
        {"one wet cell",
         {{0, 0, 0, 0, 0, 0,  0, 0, 0.5, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0}},
         0.01, true, 1025, 1025, 2025, 2025, 0.5},
        {"union over the files",
         {{0.2, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 3, 0}},
         0.01, true, 1005, 1045, 2005, 2035, 3},
        {"no-data, NaN and values at the threshold stay dry",
         {{N, N, N, N, N, N,  N, NAN, 0.01, 0.01, N, N,  N, N, N, 0.02, N, N,  N, N, N, N, N, N}},
         0.01, true, 1035, 1035, 2015, 2015, 0.02},
        {"nothing ever wet",
         {{0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0},
          {N, N, N, N, N, N,  N, N, N, N, N, N,  N, N, N, N, N, N,  N, N, N, N, N, N}},
         0.01, false, 0, 0, 0, 0, 0},
    };
    // In the one-wet-cell case, index 8 is row 1, column 2, so its centre is (1005 + 20, 2035 -
    // 10) = (1025, 2025); in the third case 0.01 equals the threshold and stays dry, so only 0.02
    // at row 2, column 3 counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> names;
        for (size_t k = 0; k < c.files.size(); ++k) {
            names.push_back("depth_" + std::to_string(k) + ".tif");
            writeRaster(dir.file(names.back()), series(c.files[k]));
        }
        WetExtent extent;
        std::string error;
        // The call succeeds even when no cell is ever wet; that case shows only as an invalid
        // rectangle.
        ASSERT_TRUE(seriesWetExtent(dir.path, names, c.threshold, extent, error)) << error;
        EXPECT_TRUE(extent.skipped.empty());
        ASSERT_EQ(extent.rect.valid, c.wet);
        if (!c.wet) continue;
        EXPECT_EQ(extent.rect.minX, c.minX);
        EXPECT_EQ(extent.rect.maxX, c.maxX);
        EXPECT_EQ(extent.rect.minY, c.minY);
        EXPECT_EQ(extent.rect.maxY, c.maxY);
        EXPECT_FLOAT_EQ(extent.greatest, c.greatest);
    }
}

TEST(SeriesExtent, AFileThatIsNoRasterIsSkippedWithALine) {
    TempDir dir;
    std::vector<double> rows(24, 0.0);
    rows[5] = 1;
    // rows[5] is row 0, column 5, with centre (1055, 2035), the only wet cell, so the rectangle
    // comes from depth_1.tif alone.
    writeRaster(dir.file("depth_1.tif"), series(rows));
    writeTextFile(dir.file("depth_2.tif"), "not a raster");
    WetExtent extent;
    std::string error;
    ASSERT_TRUE(seriesWetExtent(dir.path, {"depth_1.tif", "depth_2.tif"}, 0.01, extent, error)) << error;
    ASSERT_EQ(extent.skipped.size(), 1u);
    // The skipped line names the full path, not only the listed file name.
    EXPECT_EQ(extent.skipped[0], dir.file("depth_2.tif") + ": not a raster GDAL opens");
    ASSERT_TRUE(extent.rect.valid);
    EXPECT_EQ(extent.rect.minX, 1055);
    EXPECT_EQ(extent.rect.maxY, 2035);
}
