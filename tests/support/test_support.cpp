/*
 * Builds the unit tests' inputs and checks. It makes a self-removing temp folder and writes
 * GeoTIFFs through GDAL, with writeGrid reordering south-first rows into the top-down rows that
 * writeRaster writes. It also writes text files, reads PNGs back as RGB, and makes named pipes,
 * with a runner that times work out and then keeps unblocking pipe opens until the work ends. Grid
 * records are copied or built by hand, and scene files are loaded as start-up does. GDAL drivers
 * are registered in each function that creates or opens a raster, so these need no call order.
 */
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "loading/scene_loading.h"
#include "model/context.h"

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the buffer must be
    // writable; on failure it throws rather than leaving path empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "vemo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Adding owner permissions first lets remove_all enter folders a test made unreadable; errors
    // go to ignored so the destructor never throws.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void writeRaster(const std::string& path, const RasterSpec& spec) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.c_str(), spec.width, spec.height, 1, spec.type, nullptr);
    if (!ds) throw std::runtime_error("cannot create " + path);
    if (spec.setGeoTransform) {
        double gt[6];
        // Copied into a plain array because SetGeoTransform takes a double pointer.
        for (int i = 0; i < 6; ++i) gt[i] = spec.geoTransform[i];
        ds->SetGeoTransform(gt);
    }
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (spec.hasNoData) band->SetNoDataValue(spec.noData);
    // Values are padded with zeros or cut to exactly width x height, so RasterIO never reads past
    // the buffer.
    std::vector<double> values = spec.rowsTopDown;
    values.resize(static_cast<size_t>(spec.width) * spec.height, 0.0);
    CPLErr err = band->RasterIO(GF_Write, 0, 0, spec.width, spec.height, values.data(), spec.width,
                                spec.height, GDT_Float64, 0, 0, nullptr);
    // Closing before checking err frees the dataset even when the write failed.
    GDALClose(ds);
    if (err != CE_None) throw std::runtime_error("cannot write " + path);
}

void writeGrid(const std::string& path, int width, int height, const std::vector<double>& southFirst, double cell) {
    RasterSpec spec;
    spec.width = width;
    spec.height = height;
    // The origin is the top-left corner of the top-left cell: with height 3 and cell 2 the top
    // edge is at 5, row centres fall at 4, 2 and 0, and the first column's centre is at x 0.
    spec.geoTransform = {-cell / 2, cell, 0, (height - 0.5) * cell, 0, -cell};
    spec.hasNoData = true;
    // The last south-first row is written first: width 2, height 2 and {a, b, c, d} give {c, d, a,
    // b}; southFirst must hold width x height values.
    for (int row = height - 1; row >= 0; --row)
        for (int i = 0; i < width; ++i) spec.rowsTopDown.push_back(southFirst[static_cast<size_t>(row) * width + i]);
    writeRaster(path, spec);
}

void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<uint8_t> readPngRgb(const std::string& path) {
    GDALAllRegister();
    GDALDataset* png = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    EXPECT_NE(png, nullptr) << path;
    if (!png) return {};
    const int width = png->GetRasterXSize(), height = png->GetRasterYSize();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    int bands[] = {1, 2, 3};
    // Pixel spacing 3, line spacing 3 x width and band spacing 1 interleave bands 1 to 3 into RGB
    // triples.
    EXPECT_EQ(png->RasterIO(GF_Read, 0, 0, width, height, rgb.data(), width, height, GDT_Byte, 3, bands, 3,
                            3 * width, 1, nullptr),
              CE_None);
    GDALClose(png);
    return rgb;
}

void makeFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path);
}

bool returnsWithin(double seconds, const std::string& fifo, const std::function<void()>& work) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    // The first wait bounds the test; the loop below runs until work ends, because joining a
    // thread still blocked in open would hang.
    const bool inTime = finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    // Work that opens the pipe again and again is freed each time.
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // O_NONBLOCK keeps this open from blocking; on Linux a read-write open of a FIFO succeeds
        // without a peer.
        int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    worker.join();
    return inTime;
}

// Only the listed raster, look and level-of-detail fields are set; every other member, GL objects
// among them, keeps its default in the new record.
GridLayer sameRaster(const GridLayer& grid) {
    GridLayer copy;
    copy.path = grid.path;
    copy.name = grid.name;
    copy.width = grid.width;
    copy.height = grid.height;
    copy.xll = grid.xll;
    copy.yll = grid.yll;
    copy.cellSize = grid.cellSize;
    copy.noData = grid.noData;
    copy.color = grid.color;
    copy.add = grid.add;
    copy.addThreshold = grid.addThreshold;
    copy.values = grid.values;
    copy.colourValues = grid.colourValues;
    copy.style = grid.style;
    copy.lod = grid.lod;
    copy.lodTerrain = grid.lodTerrain;
    return copy;
}

GridLayer makeGrid(int width, int height, double xll, double yll, double cellSize, double noData,
                   const std::vector<float>& valuesSouthFirst) {
    GridLayer grid;
    grid.width = width;
    grid.height = height;
    grid.xll = xll;
    grid.yll = yll;
    grid.cellSize = cellSize;
    grid.noData = noData;
    size_t n = static_cast<size_t>(width) * height;
    // The array is zero-initialised with at least one element, so a 0 x 0 grid still gets an
    // array; cells beyond valuesSouthFirst stay 0.
    grid.values = FloatArray(new float[n > 0 ? n : 1]());
    for (size_t k = 0; k < n && k < valuesSouthFirst.size(); ++k) grid.values[k] = valuesSouthFirst[k];
    return grid;
}

bool nothingCreated(const SceneLayers& layers) {
    return layers.grids.empty() && layers.meshes.empty() && layers.vectors.empty() &&
           layers.vectorFields.empty() && layers.tifDirs.empty() && layers.outDirs.empty();
}

bool loadSceneFile(const std::string& path, ViewerContext& ctx, double& x, double& y, double& z) {
    SceneDescription scene = parseSceneFile(path);
    // When loading fails, x, y and z are left untouched even if the scene gives a start.
    if (!loadScene(scene, ctx)) return false;
    if (scene.start.given) {
        x = scene.start.x;
        y = scene.start.y;
        z = scene.start.z;
    }
    return true;
}

void expectColor(const Color& color, float red, float green, float blue) {
    // Exact float equality: colours must be stored exactly as given.
    EXPECT_EQ(color[0], red);
    EXPECT_EQ(color[1], green);
    EXPECT_EQ(color[2], blue);
}
