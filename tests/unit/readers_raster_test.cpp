#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "readers/raster_reader.h"
#include "tests/support/message_capture.h"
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
    MessageCapture messages;
    RasterPlacement placement = placementOf(r);
    readGridRaster(path, r.values, placement);
    setPlacement(r, placement);
    r.output = messages.text();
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
    MessageCapture messages;
    auto placement = placementOf(r);  // the test fixture above takes the type's name here
    readGridRaster(dir.file("notes.tif"), r.values, placement);
    setPlacement(r, placement);
    std::string output = messages.text();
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

// A cell is no-data exactly when the file says so, for every data type: one
// raster per type and no-data value, each with a no-data cell, a cell that
// float rounds onto the no-data value (or next to it) and a plain cell.
struct NoDataCase {
    const char* name;
    GDALDataType type;
    double noData;
    std::vector<double> cells;
    std::vector<bool> noDataCells;
    bool reportedAsNaN;  // the no-data value is no float: its cells hold NaN
};

void PrintTo(const NoDataCase& c, std::ostream* out) { *out << c.name; }

class RasterNoData : public testing::TestWithParam<NoDataCase> {};

TEST_P(RasterNoData, CellIsNoDataExactlyWhenTheFileSaysSo) {
    const NoDataCase& c = GetParam();
    TempDir dir;
    RasterSpec spec;
    spec.width = static_cast<int>(c.cells.size());
    spec.type = c.type;
    spec.hasNoData = true;
    spec.noData = c.noData;
    spec.rowsTopDown = c.cells;
    writeRaster(dir.file("r.tif"), spec);
    RasterRead r = readRaster(dir.file("r.tif"));
    ASSERT_EQ(r.width, spec.width);
    EXPECT_EQ(r.output, dir.file("r.tif") + "\n");
    EXPECT_EQ(std::isnan(r.noData), c.reportedAsNaN) << r.noData;
    if (!c.reportedAsNaN && static_cast<double>(static_cast<float>(c.noData)) == c.noData) {
        EXPECT_EQ(r.noData, c.noData);
    }
    for (size_t k = 0; k < c.cells.size(); ++k) {
        EXPECT_EQ(isNoData(r.at(static_cast<int>(k), 0), r.noData), c.noDataCells[k])
            << "cell " << k << " read as " << r.at(static_cast<int>(k), 0);
        if (!c.noDataCells[k]) {
            EXPECT_FALSE(std::isnan(r.at(static_cast<int>(k), 0))) << k;
        }
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Types, RasterNoData,
    testing::Values(
        NoDataCase{"Int32Max", GDT_Int32, 2147483647, {2147483647, 2147483646, 5}, {true, false, false}, true},
        NoDataCase{"UInt32Max", GDT_UInt32, 4294967295.0, {4294967295.0, 4294967294.0, 7}, {true, false, false},
                   true},
        NoDataCase{"Float64PointOne", GDT_Float64, 0.1, {0.1, 0.1000000001, 2}, {true, false, false}, true},
        NoDataCase{"Float64Minus9999Point99", GDT_Float64, -9999.99, {-9999.99, -9999.9900001, 1},
                   {true, false, false}, true},
        NoDataCase{"Float64NearLowest", GDT_Float64, -1.797e308, {-1.797e308, -1.7e38, 3}, {true, false, false},
                   true},
        // A no-data value float holds keeps its value; a neighbour float
        // rounds onto it moves one float away.
        NoDataCase{"Float64Minus9999", GDT_Float64, -9999, {-9999, -9999.0000001, 1}, {true, false, false}, false},
        NoDataCase{"Int32Minus9999", GDT_Int32, -9999, {-9999, 16777217, 1}, {true, false, false}, false},
        NoDataCase{"Int32Big", GDT_Int32, 16777216, {16777216, 16777217, 1}, {true, false, false}, false},
        // A Float32 band stores the float nearest its no-data value (GDAL
        // reports it as that float).
        NoDataCase{"Float32PointOne", GDT_Float32, 0.1, {0.1, 0.2, 1}, {true, false, false}, false},
        NoDataCase{"Float32Minus9999", GDT_Float32, -9999, {-9999, -9998, 1}, {true, false, false}, false},
        NoDataCase{"Float32NaN", GDT_Float32, kNaN, {kNaN, 1, 2}, {true, false, false}, true},
        NoDataCase{"Int16Minus9999", GDT_Int16, -9999, {-9999, 7, 32767}, {true, false, false}, false},
        NoDataCase{"UInt16Max", GDT_UInt16, 65535, {65535, 65534, 0}, {true, false, false}, false},
        NoDataCase{"Byte255", GDT_Byte, 255, {255, 254, 0}, {true, false, false}, false},
        // A no-data value the type cannot hold marks no cell.
        NoDataCase{"ByteMinusOne", GDT_Byte, -1, {0, 1, 255}, {false, false, false}, false}),
    [](const testing::TestParamInfo<NoDataCase>& info) { return info.param.name; });

#if !defined(__SANITIZE_ADDRESS__)
// Child side: caps the address space 256 MB above the current use, reads the
// raster and exits 0 when it was refused with the message and left empty.
[[noreturn]] void readUnderCap(const std::string& path) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{256} << 20);
    const rlimit limit = {cap, cap};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
    RasterRead r = readRaster(path);
    const std::string expected = path + "\nraster " + path + " needs 1525 MB, only ";
    if (r.output.compare(0, expected.size(), expected) != 0) std::exit(4);
    if (r.output.find(" MB available: left empty\n") == std::string::npos) std::exit(5);
    std::exit(r.values == nullptr && r.width == 0 ? 0 : 6);
}
#endif

// A small sparse GeoTIFF declaring 20000 x 20000 cells (1.6 GB of floats)
// under an address-space limit (prlimit --as): one line with the size needed
// and the size available, an empty grid, no crash.
TEST(RasterReaderDeathTest, RasterBeyondTheMemoryAvailableIsLeftEmpty) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: no address-space cap";
#else
    TempDir dir;
    writeNumbered(dir.file("sparse.tif"), 1, 1, 1, GDT_Byte, {});  // registers drivers
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", "SPARSE_OK=TRUE", nullptr};
    GDALDataset* ds = driver->Create(dir.file("sparse.tif").c_str(), 20000, 20000, 1, GDT_Float32,
                                     const_cast<char**>(options));
    ASSERT_NE(ds, nullptr);
    GDALClose(ds);
    ASSERT_LT(std::filesystem::file_size(dir.file("sparse.tif")), 1u << 20);
    EXPECT_EXIT(readUnderCap(dir.file("sparse.tif")), testing::ExitedWithCode(0), "");
#endif
}

// A named pipe is refused before GDAL opens it (the open would wait for a
// writer): the batch shots of a folder holding one go on.
TEST(RasterReader, PipeIsRefusedUnopened) {
    TempDir dir;
    makeFifo(dir.file("p.tif"));
    RasterRead r;
    EXPECT_TRUE(returnsWithin(30, dir.file("p.tif"), [&] { r = readRaster(dir.file("p.tif")); }));
    EXPECT_EQ(r.output, dir.file("p.tif") + "\nfile " + dir.file("p.tif") + " is no regular file: not opened\n");
    EXPECT_EQ(r.values, nullptr);
    EXPECT_EQ(r.width, 0);
}

TEST(AllocFloatArray, ZeroFilledOrMessage) {
    FloatArray array;
    ASSERT_TRUE(allocFloatArray(array, 5));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(array[k], 0.0f);

    MessageCapture messages;
    EXPECT_FALSE(allocFloatArray(array, INT64_MAX));
    EXPECT_EQ(messages.text(), "error in malloc 1D float");
    EXPECT_EQ(array, nullptr);
}

}  // namespace
