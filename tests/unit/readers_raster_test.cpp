#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "readers/raster_reader.h"
#include "tests/support/test_support.h"

namespace {

struct RasterRead {
    FloatArray values;
    int32_t width = 0, height = 0;
    double cellSize = 0, xll = 0, yll = 0, noData = 0;
    std::string output;

    float at(int column, int row) const { return values[static_cast<size_t>(row) * width + column]; }
};

RasterRead readRaster(const std::string& path) {
    RasterRead r;
    testing::internal::CaptureStdout();
    readGridRaster(path, r.values, r.width, r.height, r.cellSize, r.xll, r.yll, r.noData);
    r.output = testing::internal::GetCapturedStdout();
    return r;
}

TEST(RasterReader, RowsArriveSouthFirstAndPlacementUsesTermOne) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 2;
    spec.height = 3;
    spec.geoTransform = {100, 10, 0, 500, 0, -10};
    spec.rowsTopDown = {1, 1.5, 2, 2.5, 3, 3.5};
    writeRaster(dir.file("rows.tif"), spec);

    RasterRead r = readRaster(dir.file("rows.tif"));
    EXPECT_EQ(r.output, dir.file("rows.tif") + "\n");
    ASSERT_EQ(r.width, 2);
    ASSERT_EQ(r.height, 3);
    EXPECT_EQ(r.cellSize, 10);
    EXPECT_EQ(r.xll, 105);
    EXPECT_EQ(r.yll, 500 - 5 - 2 * 10);
    EXPECT_EQ(r.noData, -1e10);  // no no-data value in the file
    const float southFirst[] = {3, 3.5, 2, 2.5, 1, 1.5};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r.values[k], southFirst[k]) << k;
}

struct PlacementCase {
    const char* name;
    int width, height;
    std::array<double, 6> transform;
    bool georeferenced;
    double cellSize, xll, yll;
};

class RasterPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(RasterPlacement, CornerAndCellSize) {
    const PlacementCase& c = GetParam();
    TempDir dir;
    RasterSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.geoTransform = c.transform;
    spec.setGeoTransform = c.georeferenced;
    writeRaster(dir.file("r.tif"), spec);
    RasterRead r = readRaster(dir.file("r.tif"));
    EXPECT_EQ(r.cellSize, c.cellSize);
    EXPECT_DOUBLE_EQ(r.xll, c.xll);
    EXPECT_DOUBLE_EQ(r.yll, c.yll);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterPlacement,
    testing::Values(
        // 1 x 1: the cell centre is half a cell in from the upper-left corner.
        PlacementCase{"OneCell", 1, 1, {2000, 4, 0, 7000, 0, -4}, true, 4, 2002, 6998},
        // Rectangular cells: rows are spaced by term 1 too, term 5 is ignored.
        PlacementCase{"Rectangular", 3, 4, {0, 2, 0, 100, 0, -5}, true, 2, 1, 100 - 1 - 3 * 2},
        // No georeferencing: GDAL's default transform (0, 1, 0, 0, 0, 1).
        PlacementCase{"NotGeoreferenced", 2, 3, {}, false, 1, 0.5, -0.5 - 2}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(RasterReader, Int16ValuesAndNoDataArriveAsFloats) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 3;
    spec.type = GDT_Int16;
    spec.hasNoData = true;
    spec.noData = -9999;
    spec.rowsTopDown = {-9999, 7, 32767};
    writeRaster(dir.file("i16.tif"), spec);
    RasterRead r = readRaster(dir.file("i16.tif"));
    EXPECT_EQ(r.noData, -9999);
    ASSERT_EQ(r.width, 3);
    EXPECT_EQ(r.at(0, 0), -9999.0f);
    EXPECT_EQ(r.at(1, 0), 7.0f);
    EXPECT_EQ(r.at(2, 0), 32767.0f);
}

TEST(RasterReader, NanNoDataMatchesNoCell) {
    TempDir dir;
    RasterSpec spec;
    spec.width = 2;
    spec.hasNoData = true;
    spec.noData = std::numeric_limits<double>::quiet_NaN();
    spec.rowsTopDown = {std::numeric_limits<double>::quiet_NaN(), 4};
    writeRaster(dir.file("nan.tif"), spec);
    RasterRead r = readRaster(dir.file("nan.tif"));
    EXPECT_TRUE(std::isnan(r.noData));
    EXPECT_TRUE(std::isnan(r.at(0, 0)));
    EXPECT_FALSE(r.at(0, 0) == r.noData);
    EXPECT_EQ(r.at(1, 0), 4.0f);
}

// Writes a band whose cell (column, file row) holds 1000 * row + column.
void writeNumbered(const std::string& path, int width, int height, int bands, GDALDataType type,
                   std::vector<const char*> options) {
    options.push_back(nullptr);
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.c_str(), width, height, bands, type, const_cast<char**>(options.data()));
    ASSERT_NE(ds, nullptr);
    std::vector<double> cells(static_cast<size_t>(width) * height);
    for (int b = 1; b <= bands; ++b) {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                cells[static_cast<size_t>(row) * width + column] = 1000.0 * row + column + (b - 1) * 0.5;
        ASSERT_EQ(ds->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, width, height, cells.data(), width, height,
                                                 GDT_Float64, 0, 0, nullptr),
                  CE_None);
    }
    GDALClose(ds);
}

struct LayoutCase {
    const char* name;
    int width, height, bands;
    GDALDataType type;
    std::vector<const char*> options;
};

class RasterLayouts : public testing::TestWithParam<LayoutCase> {};

// Blocks that overhang the raster edge, strips of several rows and
// pixel-interleaved bands all give band 1, last file row first.
TEST_P(RasterLayouts, EveryCellInPlace) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    writeNumbered(dir.file("l.tif"), c.width, c.height, c.bands, c.type, c.options);
    RasterRead r = readRaster(dir.file("l.tif"));
    ASSERT_EQ(r.width, c.width);
    ASSERT_EQ(r.height, c.height);
    int wrong = 0;
    for (int row = 0; row < c.height; ++row)
        for (int column = 0; column < c.width; ++column)
            wrong += r.at(column, row) != static_cast<float>(1000.0 * (c.height - 1 - row) + column);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterLayouts,
    testing::Values(LayoutCase{"TiledEdges", 40, 35, 1, GDT_Float32, {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"}},
                    LayoutCase{"Strips", 7, 10, 1, GDT_Int32, {"BLOCKYSIZE=3"}},
                    LayoutCase{"Compressed", 33, 20, 1, GDT_Float64,
                               {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", "COMPRESS=DEFLATE"}},
                    LayoutCase{"PixelInterleaved", 9, 5, 2, GDT_Float32, {"INTERLEAVE=PIXEL"}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(RasterReader, FileThatIsNoRasterLeavesOutputsAlone) {
    TempDir dir;
    writeTextFile(dir.file("notes.tif"), "just text\n");
    RasterRead r;
    r.width = 7;
    r.height = 8;
    r.cellSize = 1.5;
    r.xll = 2.5;
    r.yll = 3.5;
    r.noData = 4.5;
    testing::internal::CaptureStdout();
    readGridRaster(dir.file("notes.tif"), r.values, r.width, r.height, r.cellSize, r.xll, r.yll, r.noData);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, dir.file("notes.tif") + "\nfile " + dir.file("notes.tif") +
                          " could not be opened by GDAL. Please check filepaths!");
    EXPECT_EQ(r.values, nullptr);
    EXPECT_EQ(r.width, 7);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(r.cellSize, 1.5);
    EXPECT_EQ(r.xll, 2.5);
    EXPECT_EQ(r.yll, 3.5);
    EXPECT_EQ(r.noData, 4.5);
}

// 65536 x 32768 is exactly 2^31 cells: one more than an int32 index reaches.
TEST(RasterReader, RasterOfTwoToThe31CellsIsLeftEmpty) {
    TempDir dir;
    writeNumbered(dir.file("huge.tif"), 1, 1, 1, GDT_Byte, {});  // registers drivers
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", "SPARSE_OK=TRUE", "BIGTIFF=YES", nullptr};
    GDALDataset* ds = driver->Create(dir.file("huge.tif").c_str(), 65536, 32768, 1, GDT_Byte,
                                     const_cast<char**>(options));
    ASSERT_NE(ds, nullptr);
    GDALClose(ds);

    RasterRead r = readRaster(dir.file("huge.tif"));
    EXPECT_EQ(r.output, dir.file("huge.tif") + "\nraster " + dir.file("huge.tif") +
                            " is too large: 65536 x 32768 cells\n");
    EXPECT_EQ(r.values, nullptr);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(r.cellSize, 0);  // placement left as it was (GDAL would give 1)
    EXPECT_EQ(r.xll, 0);
}

// A band whose data lies beyond the end of a truncated file reads as zeros.
TEST(RasterReader, FailedBandReadLeavesZeros) {
    TempDir dir;
    writeNumbered(dir.file("cut.tif"), 64, 64, 1, GDT_Float32, {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"});
    std::filesystem::resize_file(dir.file("cut.tif"), std::filesystem::file_size(dir.file("cut.tif")) / 2);
    CPLPushErrorHandler(CPLQuietErrorHandler);
    RasterRead r = readRaster(dir.file("cut.tif"));
    CPLPopErrorHandler();
    ASSERT_EQ(r.width, 64);
    ASSERT_EQ(r.height, 64);
    int nonZero = 0;
    for (int k = 0; k < 64 * 64; ++k) nonZero += r.values[k] != 0.0f;
    EXPECT_EQ(nonZero, 0);
}

TEST(AllocFloatArray, ZeroFilledOrMessage) {
    FloatArray array;
    ASSERT_TRUE(allocFloatArray(array, 5));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(array[k], 0.0f);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(allocFloatArray(array, INT64_MAX));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in malloc 1D float");
    EXPECT_EQ(array, nullptr);
}

}  // namespace
