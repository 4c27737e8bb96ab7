// Products of a whole series at a point (hydrograph) and per cell (envelope),
// from files written through GDAL and read back through GDAL.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output/envelope_writer.h"
#include "output/hydrograph_writer.h"
#include "readers/cell_lookup.h"
#include "readers/series_listing.h"
#include "tests/support/test_support.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// 4 x 3 cells of 2 units, upper-left corner (1000, 2006).
RasterSpec seriesSpec(const std::vector<double>& rowsTopDown) {
    RasterSpec spec;
    spec.width = 4;
    spec.height = 3;
    spec.geoTransform = {1000, 2, 0, 2006, 0, -2};
    spec.hasNoData = true;
    spec.noData = -9999;
    spec.rowsTopDown = rowsTopDown;
    return spec;
}

template <class T>
std::vector<T> readBand(const std::string& path, GDALDataType type, double transform[6], double& noData) {
    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    EXPECT_NE(dataset, nullptr) << path;
    if (!dataset) return {};
    std::vector<T> cells(static_cast<size_t>(dataset->GetRasterXSize()) * dataset->GetRasterYSize());
    GDALRasterBand* band = dataset->GetRasterBand(1);
    EXPECT_EQ(band->GetRasterDataType(), type);
    EXPECT_EQ(band->RasterIO(GF_Read, 0, 0, dataset->GetRasterXSize(), dataset->GetRasterYSize(), cells.data(),
                             dataset->GetRasterXSize(), dataset->GetRasterYSize(), type, 0, 0, nullptr),
              CE_None);
    dataset->GetGeoTransform(transform);
    noData = band->GetNoDataValue();
    EXPECT_STREQ(dataset->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE"), "DEFLATE");
    GDALClose(dataset);
    return cells;
}

}  // namespace

TEST(Hydrograph, OneRowPerFileInNaturalOrderWithExactValues) {
    TempDir dir;
    const std::string folder = dir.file("series");
    mkdir(folder.c_str(), 0777);
    // Step k holds 0.1 * k (as float) in the cell of column 2, row 1 from the
    // top; step 3 has no data there. Names sort naturally: 2 before 10.
    const int steps = 11;
    for (int k = 1; k <= steps; ++k) {
        std::vector<double> rows(12, 0.0);
        rows[1 * 4 + 2] = k == 3 ? -9999 : static_cast<double>(static_cast<float>(0.1 * k));
        writeRaster(folder + "/depth_" + std::to_string(k) + ".tif", seriesSpec(rows));
    }
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(listSeriesFiles(folder, SeriesOrder::natural, names, error)) << error;
    // The base grid under the series, its cell centres on the series' ones
    // (south-west centre (1001, 2001)), sloped both ways so that a cell one
    // row or one column off has another height: 100 + 10 * row + column,
    // rows from the south.
    std::vector<float> slope(12);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) slope[j * 4 + i] = static_cast<float>(100 + 10 * j + i);
    GridLayer base = makeGrid(4, 3, 1001, 2001, 2, -1, slope);
    const float under = 112;  // column 2, row 1 from the south as from the north
    const double x = 1005.9, y = 2003.1;  // inside column 2, row 1
    // The threshold is one of the values (step 5: 0.5 exactly): a value at
    // the threshold is drawn, only one below it is not (docs/guide.md).
    const double threshold = 0.5;
    const std::string csv = dir.file("hydrograph.csv");
    ASSERT_TRUE(writeHydrographCsv(readHydrograph(folder, names, x, y, &base, threshold), csv, error)) << error;

    std::string expected = "file,step,value,stacked_height\n";
    for (int k = 1; k <= steps; ++k) {
        const float value = static_cast<float>(0.1 * k);
        std::string valueText = k == 3 ? "no-data" : shortestFloatText(value);
        std::string stacked = k == 3 || value < 0.5f ? "no-data" : shortestFloatText(static_cast<float>(double(value) + under));
        expected += "depth_" + std::to_string(k) + ".tif," + std::to_string(k) + "," + valueText + "," + stacked + "\n";
    }
    EXPECT_EQ(readText(csv), expected);
    // The values as written, spelled out: the text is the shortest exact one.
    EXPECT_NE(readText(csv).find("depth_4.tif,4,0.4,no-data\ndepth_5.tif,5,0.5,112.5\ndepth_6.tif,6,0.6,112.6\n"),
              std::string::npos);

    // Off the rasters every file has no data; without a base the height is the value.
    ASSERT_TRUE(writeHydrographCsv(readHydrograph(folder, {names[0]}, 0, 0, nullptr, 0), csv, error));
    EXPECT_EQ(readText(csv), "file,step,value,stacked_height\ndepth_1.tif,1,no-data,no-data\n");
    ASSERT_TRUE(writeHydrographCsv(readHydrograph(folder, {names[1], "missing.tif"}, x, y, nullptr, 0), csv, error));
    EXPECT_EQ(readText(csv), "file,step,value,stacked_height\ndepth_2.tif,1,0.2,0.2\nmissing.tif,2,unreadable,unreadable\n");

    // The plot is a PNG of its own name.
    std::vector<HydrographRow> rows = readHydrograph(folder, names, x, y, &base, threshold);
    ASSERT_TRUE(writeHydrographPlot(rows, "hydrograph", "stacked height", dir.file("plot.png"), error)) << error;
    EXPECT_EQ(readText(dir.file("plot.png")).substr(1, 3), "PNG");
}

TEST(Hydrograph, AFileThatCannotBeWrittenLeavesNothingAndSaysWhy) {
    TempDir dir;
    std::string error;
    const std::string path = dir.file("no/such/folder/h.csv");
    EXPECT_FALSE(writeHydrographCsv(std::vector<HydrographRow>{}, path, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    std::vector<HydrographRow> rows(2);
    EXPECT_FALSE(writeHydrographPlot(rows, "t", "value", dir.file("no/such/p.png"), error));
    EXPECT_NE(error.find("p.png"), std::string::npos);
}

TEST(Envelope, GeoTiffsEqualAPlainComputationAndOddFilesAreSkipped) {
    TempDir dir;
    const std::string folder = dir.file("series");
    mkdir(folder.c_str(), 0777);
    const int steps = 6, cells = 12;
    const double threshold = 0.5;
    std::vector<std::vector<double>> series;
    unsigned state = 12345;
    for (int k = 0; k < steps; ++k) {
        std::vector<double> rows(cells);
        for (int c = 0; c < cells; ++c) {
            state = state * 1103515245u + 12345u;
            const int draw = static_cast<int>((state >> 16) % 100);
            // Cell 0 is never wet, cell 1 exactly at the threshold (not above),
            // no-data now and then.
            rows[c] = c == 0 ? 0.1 : c == 1 ? threshold : draw < 10 ? -9999 : static_cast<float>(draw / 50.0);
        }
        series.push_back(rows);
        writeRaster(folder + "/wave_" + std::to_string(k + 1) + ".tif", seriesSpec(rows));
        if (k == 2) {  // a file of another size and one of another cell size between them
            RasterSpec other = seriesSpec(std::vector<double>(20, 9.0));
            other.width = 5;
            other.height = 4;
            writeRaster(folder + "/wave_" + std::to_string(k + 1) + "a.tif", other);
            RasterSpec coarse = seriesSpec(std::vector<double>(12, 9.0));
            coarse.geoTransform[1] = 3;
            writeRaster(folder + "/wave_" + std::to_string(k + 1) + "b.tif", coarse);
        }
    }
    writeTextFile(folder + "/wave_9.tif", "not a raster");
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(listSeriesFiles(folder, SeriesOrder::natural, names, error)) << error;
    ASSERT_EQ(names.size(), steps + 3u);

    char* caught = nullptr;
    size_t caughtSize = 0;
    FILE* messages = open_memstream(&caught, &caughtSize);
    EnvelopeResult envelope;
    ASSERT_TRUE(computeEnvelope(folder, names, threshold, envelope, error, messages)) << error;
    std::fclose(messages);
    const std::string lines(caught, caughtSize);
    std::free(caught);
    EXPECT_EQ(lines, "skipped " + folder + "/wave_3a.tif: size 5 x 4 differs from the first file's 4 x 3\n"
                     "skipped " + folder + "/wave_3b.tif: cell size differs from the first file's\n"
                     "skipped " + folder + "/wave_9.tif: not a raster GDAL opens\n");
    EXPECT_EQ(envelope.steps, steps);
    ASSERT_TRUE(writeEnvelope(envelope, dir.path, error)) << error;

    double transform[6], noData = 0;
    std::vector<float> maximum = readBand<float>(dir.file("envelope_max.tif"), GDT_Float32, transform, noData);
    EXPECT_EQ(noData, -9999);
    const double expectedTransform[6] = {1000, 2, 0, 2006, 0, -2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(transform[i], expectedTransform[i]);
    std::vector<int32_t> arrival = readBand<int32_t>(dir.file("envelope_arrival.tif"), GDT_Int32, transform, noData);
    EXPECT_EQ(noData, -1);
    std::vector<int32_t> duration = readBand<int32_t>(dir.file("envelope_duration.tif"), GDT_Int32, transform, noData);
    ASSERT_EQ(maximum.size(), size_t(cells));
    int wetCells = 0;
    for (int c = 0; c < cells; ++c) {
        float top = -INFINITY;
        int first = 0, count = 0;
        for (int k = 0; k < steps; ++k) {
            const double v = series[k][c];
            if (v == -9999 || !(v > threshold)) continue;
            top = std::max(top, static_cast<float>(v));
            if (first == 0) first = k + 1;
            ++count;
        }
        wetCells += count > 0;
        EXPECT_EQ(maximum[c], count ? top : -9999.0f) << c;
        EXPECT_EQ(arrival[c], count ? first : -1) << c;
        EXPECT_EQ(duration[c], count ? count : -1) << c;
    }
    EXPECT_GT(wetCells, 5);
    EXPECT_EQ(duration[0], -1);
    EXPECT_EQ(duration[1], -1);
    // No temporary file is left beside the results.
    DIR* listing = opendir(dir.path.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        EXPECT_TRUE(name == "." || name == ".." || name[0] != '.') << name;
    }
    closedir(listing);
}

// A no-data value above the threshold is still no data: never wet, never a
// maximum. The first file's no-data fills a cell in both files; the second
// cell is no data in the first file only.
TEST(Envelope, NoDataAboveTheThresholdIsNeverWet) {
    for (const double noData : {9999.0, static_cast<double>(FLT_MAX)}) {
        TempDir dir;
        for (int k = 1; k <= 2; ++k) {
            std::vector<double> rows(12, 0.1);
            rows[0] = noData;
            rows[1] = k == 1 ? noData : 2.0;
            RasterSpec spec = seriesSpec(rows);
            spec.noData = noData;
            writeRaster(dir.file("flood_" + std::to_string(k) + ".tif"), spec);
        }
        EnvelopeResult envelope;
        std::string error;
        ASSERT_TRUE(computeEnvelope(dir.path, {"flood_1.tif", "flood_2.tif"}, 0.5, envelope, error, nullptr)) << error;
        ASSERT_EQ(envelope.maximum.size(), 12u);
        EXPECT_EQ(envelope.maximum[0], envelopeMaximumNoData) << noData;
        EXPECT_EQ(envelope.arrival[0], envelopeCountNoData) << noData;
        EXPECT_EQ(envelope.duration[0], envelopeCountNoData) << noData;
        EXPECT_EQ(envelope.maximum[1], 2.0f) << noData;
        EXPECT_EQ(envelope.arrival[1], 2) << noData;
        EXPECT_EQ(envelope.duration[1], 1) << noData;
    }
}

// A series far larger in cells than the memory left (46340 x 46340 cells,
// 25 GB of results) but tiny on disk (tiles never written): the envelope says
// so in one line instead of aborting. Run in a child under an address-space
// limit of what it already uses plus 1 GB.
TEST(Envelope, ASeriesTooLargeForMemoryIsRefusedInOneLine) {
    TempDir dir;
    GDALAllRegister();
    const char* options[] = {"TILED=YES", "SPARSE_OK=TRUE", "COMPRESS=DEFLATE", "BIGTIFF=YES", nullptr};
    GDALDataset* sparse = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        dir.file("huge_1.tif").c_str(), 46340, 46340, 1, GDT_Float32, const_cast<char**>(options));
    ASSERT_NE(sparse, nullptr);
    double transform[6] = {0, 1, 0, 46340, 0, -1};
    sparse->SetGeoTransform(transform);
    GDALClose(sparse);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{used + (rlim_t(1) << 30), used + (rlim_t(1) << 30)};
        setrlimit(RLIMIT_AS, &limit);
        // The child never returns into the test framework.
        int code = 2;
        std::string error = "threw";
        try {
            EnvelopeResult envelope;
            code = computeEnvelope(dir.path, {"huge_1.tif"}, 0.1, envelope, error, nullptr) ? 1 : 0;
        } catch (...) {
        }
        if (write(pipeEnds[1], error.data(), error.size()) < 0) code = 3;
        _exit(code);
    }
    close(pipeEnds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_EQ(said.rfind("envelope of " + dir.path + " needs 24574 MB for 46340 x 46340 cells, only ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), std::string::npos);
}

TEST(Envelope, NothingToTakeIsAnError) {
    TempDir dir;
    writeTextFile(dir.file("a.tif"), "text");
    EnvelopeResult envelope;
    std::string error;
    EXPECT_FALSE(computeEnvelope(dir.path, {"a.tif"}, 0.1, envelope, error, nullptr));
    EXPECT_NE(error.find(dir.path), std::string::npos);
    EXPECT_FALSE(writeEnvelope(envelope, dir.path, error));
}
