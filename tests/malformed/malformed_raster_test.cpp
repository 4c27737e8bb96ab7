// Malformed and odd rasters from the file through readGridRaster, the
// stacking of a grid on itself and the surface geometry of the start-up
// window (tilesize 1000 around the raster's centre): what arrives, what is
// built, and that nothing crashes. Text files named .tif, 2^31 cells, NaN
// no-data and missing georeferencing are covered by
// tests/unit/readers_raster_test.cpp (see tests/malformed/README.md).
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "geometry/grid_geometry.h"
#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

struct Loaded {
    GridLayer grid;
    std::string console;  // with PATH for the file's path
    std::vector<float> read;     // the values as read
    GridGeometry geometry;
    std::vector<float> stacked;  // the values after stacking the grid on itself
};

using Make = std::function<void(const std::string& path)>;

struct RasterCase {
    const char* name;
    Make make;
    std::function<void(const Loaded&)> check;
};

void PrintTo(const RasterCase& c, std::ostream* out) { *out << c.name; }

class MalformedRaster : public testing::TestWithParam<RasterCase> {};

TEST_P(MalformedRaster, ReadStackedAndBuilt) {
    const RasterCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("r.tif");
    c.make(path);

    Loaded l;
    CPLPushErrorHandler(CPLQuietErrorHandler);  // GDAL's own reports of the bad files
    MessageCapture messages;
    l.grid.path = path;
    readGridRaster(l.grid);
    std::string console = messages.text();
    CPLPopErrorHandler();
    for (size_t at; (at = console.find(path)) != std::string::npos;) console.replace(at, path.size(), "PATH");
    l.console = console;

    // The start-up window: tileSize cells of this grid around its centre.
    const double side = 1000 * l.grid.cellSize;
    const double cx = l.grid.xll + 0.5 * l.grid.width * l.grid.cellSize;
    const double cy = l.grid.yll + 0.5 * l.grid.height * l.grid.cellSize;
    l.geometry = computeGridGeometry(l.grid, cx - side / 2, cy - side / 2, side, side, true, true, true,
                                     l.grid.xll, l.grid.yll);

    const size_t n = static_cast<size_t>(l.grid.width) * l.grid.height;
    for (size_t k = 0; l.grid.values && k < n; ++k) l.read.push_back(l.grid.values[k]);
    GridLayer base = sameRaster(l.grid);  // shares the values, as start-up's copy does
    accumulateGrid(l.grid, base, 0.0);
    for (size_t k = 0; l.grid.values && k < n; ++k) l.stacked.push_back(l.grid.values[k]);
    c.check(l);
}

RasterSpec level(int width, int height, double value) {
    RasterSpec spec;
    spec.width = width;
    spec.height = height;
    spec.geoTransform = {100, 10, 0, 200, 0, -10};
    spec.hasNoData = true;
    spec.rowsTopDown.assign(static_cast<size_t>(width) * height, value);
    return spec;
}

Make raster(RasterSpec spec) {
    return [spec](const std::string& path) { writeRaster(path, spec); };
}

Make rasterWithTransform(RasterSpec spec, std::array<double, 6> transform) {
    spec.geoTransform = transform;
    return raster(spec);
}

// A VRT over a GeoTIFF: it keeps a transform verbatim that GeoTIFF cannot
// store (a pixel width of 0).
Make virtualWithTransform(RasterSpec spec, std::string transform) {
    return [spec, transform](const std::string& path) {
        const std::string source = path + ".source.tif";
        writeRaster(source, spec);
        writeTextFile(path, "<VRTDataset rasterXSize=\"" + std::to_string(spec.width) + "\" rasterYSize=\"" +
                                std::to_string(spec.height) + "\"><GeoTransform>" + transform +
                                "</GeoTransform><VRTRasterBand dataType=\"Float32\" band=\"1\"><SimpleSource>"
                                "<SourceFilename>" + source + "</SourceFilename><SourceBand>1</SourceBand>"
                                "</SimpleSource></VRTRasterBand></VRTDataset>");
    };
}

void expectNotRead(const Loaded& l) {
    EXPECT_EQ(l.console, "PATH\nfile PATH could not be opened by GDAL. Please check filepaths!");
    EXPECT_EQ(l.grid.values, nullptr);
    EXPECT_EQ(l.grid.width, 0);
    EXPECT_TRUE(l.geometry.empty);
    EXPECT_TRUE(l.stacked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRaster,
    testing::Values(
        RasterCase{"EmptyFile", [](const std::string& path) { writeTextFile(path, ""); }, expectNotRead},
        // A GeoTIFF cut inside its directory cannot be opened.
        RasterCase{"TruncatedInItsDirectory",
                   [](const std::string& path) {
                       writeRaster(path, level(64, 64, 1.0));
                       std::filesystem::resize_file(path, 100);
                   },
                   expectNotRead},
        // A GeoTIFF cut right after its directory: it opens, the read fails
        // and the grid holds zeros (cut inside the cell data:
        // RasterReader.FailedBandReadLeavesZeros).
        RasterCase{"CellDataMissing",
                   [](const std::string& path) {
                       writeRaster(path, level(64, 64, 1.0));
                       std::filesystem::resize_file(path, 200);
                   },
                   [](const Loaded& l) {
                       EXPECT_EQ(l.console, "PATH\n");
                       ASSERT_EQ(l.grid.width, 64);
                       ASSERT_EQ(l.grid.height, 64);
                       EXPECT_EQ(l.stacked, std::vector<float>(64 * 64, 0.0f));  // 0 + 0
                       EXPECT_EQ(l.geometry.vertexCount, 64 * 64);
                   }},
        // A raster declaring no band at all is not opened by GDAL.
        RasterCase{"NoBand",
                   [](const std::string& path) {
                       writeTextFile(path, "<VRTDataset rasterXSize=\"10\" rasterYSize=\"10\"></VRTDataset>");
                   },
                   expectNotRead},
        // 1 x 1: one vertex without neighbours, no line, no cell; stacked on
        // itself it doubles.
        RasterCase{"OneByOne", raster(level(1, 1, 2.5)),
                   [](const Loaded& l) {
                       EXPECT_EQ(l.geometry.vertexCount, 1);
                       EXPECT_TRUE(l.geometry.triangleIndices.empty() && l.geometry.quadIndices.empty());
                       EXPECT_EQ(l.geometry.normals, (std::vector<float>{0, 0, 0}));
                       EXPECT_EQ(l.geometry.rowLineLengths, (std::vector<int32_t>{1}));
                       EXPECT_EQ(l.geometry.maxZ, 2.5f);
                       EXPECT_EQ(l.stacked, (std::vector<float>{5.0f}));
                   }},
        // No valid cell: an empty surface (not an empty window) and no-data
        // stays no-data when stacked.
        RasterCase{"NoValidCell", raster(level(3, 2, -9999)),
                   [](const Loaded& l) {
                       EXPECT_FALSE(l.geometry.empty);
                       EXPECT_EQ(l.geometry.vertexCount, 0);
                       EXPECT_EQ(l.geometry.maxZ, 0.0f);
                       EXPECT_EQ(l.stacked, std::vector<float>(6, -9999.0f));
                   }},
        // NaN cells are never drawn, whatever the no-data value; stacked they
        // stay no-data.
        RasterCase{"NaNCells", raster([] {
                       RasterSpec spec = level(2, 1, 1.0);
                       spec.rowsTopDown[0] = NAN;
                       return spec;
                   }()),
                   [](const Loaded& l) {
                       EXPECT_EQ(l.geometry.vertexCount, 1);
                       EXPECT_EQ(l.geometry.maxZ, 1.0f);
                       EXPECT_EQ(l.stacked, (std::vector<float>{-9999.0f, 2.0f}));
                   }},
        // Rotation terms are ignored: placed and built as north-up.
        RasterCase{"RotatedGeoTransform", rasterWithTransform(level(2, 2, 1.0), {100, 10, 3, 200, 4, -10}),
                   [](const Loaded& l) {
                       EXPECT_EQ(l.grid.cellSize, 10);
                       EXPECT_EQ(l.grid.xll, 105);
                       EXPECT_EQ(l.grid.yll, 185);
                       EXPECT_EQ(l.geometry.vertexCount, 4);
                       EXPECT_EQ(l.geometry.triangleIndices.size(), 6u);
                       EXPECT_EQ(l.stacked, std::vector<float>(4, 2.0f));
                   }},
        // Pixel width 0: every cell sits on one point. The window has no side
        // and no cell can be found under a centre: stacked, nothing is left.
        RasterCase{"ZeroPixelWidth", virtualWithTransform(level(2, 2, 1.0), "100, 0, 0, 200, 0, -10"),
                   [](const Loaded& l) {
                       EXPECT_EQ(l.grid.cellSize, 0);
                       EXPECT_TRUE(l.geometry.empty);
                       EXPECT_EQ(l.stacked, std::vector<float>(4, -1e10f));  // no no-data in the file
                   }},
        // Negative pixel width: columns run west from the corner. The window
        // still holds every node, mirrored; stacking finds each cell itself.
        RasterCase{"NegativePixelWidth", rasterWithTransform(level(3, 2, 1.0), {100, -10, 0, 200, 0, -10}),
                   [](const Loaded& l) {
                       EXPECT_EQ(l.grid.cellSize, -10);
                       EXPECT_EQ(l.grid.xll, 95);
                       EXPECT_EQ(l.geometry.vertexCount, 6);
                       ASSERT_GE(l.geometry.positions.size(), 6u);
                       EXPECT_EQ(l.geometry.positions[3], -10.0f);  // second column, west of the first
                       EXPECT_EQ(l.stacked, std::vector<float>(6, 2.0f));
                   }},
        // A complex band arrives as its real part.
        RasterCase{"ComplexBand", raster([] {
                       RasterSpec spec = level(2, 1, 3.0);
                       spec.type = GDT_CFloat32;
                       return spec;
                   }()),
                   [](const Loaded& l) {
                       EXPECT_EQ(l.read, (std::vector<float>{3.0f, 3.0f}));
                       EXPECT_EQ(l.geometry.vertexCount, 2);
                   }},
        // A PNG named .tif is a raster to GDAL: band 1, placed by the default
        // transform.
        RasterCase{"PngNamedTif",
                   [](const std::string& path) {
                       GDALAllRegister();
                       GDALDataset* mem =
                           GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 4, 3, 3, GDT_Byte, nullptr);
                       ASSERT_NE(mem, nullptr);
                       GByte cells[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
                       ASSERT_EQ(mem->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 4, 3, cells, 4, 3, GDT_Byte, 0, 0,
                                                                 nullptr),
                                 CE_None);
                       GDALDataset* png = GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(
                           path.c_str(), mem, FALSE, nullptr, nullptr, nullptr);
                       ASSERT_NE(png, nullptr);
                       GDALClose(png);
                       GDALClose(mem);
                   },
                   [](const Loaded& l) {
                       EXPECT_EQ(l.console, "PATH\n");
                       EXPECT_EQ(l.grid.width, 4);
                       EXPECT_EQ(l.grid.height, 3);
                       EXPECT_EQ(l.grid.cellSize, 1);
                       EXPECT_EQ(l.read, std::vector<float>(12, 7.0f));
                       EXPECT_EQ(l.geometry.vertexCount, 12);
                   }}),
    [](const testing::TestParamInfo<RasterCase>& info) { return info.param.name; });

}  // namespace
