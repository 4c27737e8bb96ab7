// Overviews built once for a raster that has none: where they go, that a
// second open finds them, that tiles read through them are the reduced reads
// of the file, and that a build that stops leaves nothing behind.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "readers/raster_overviews.h"
#include "readers/raster_tiles.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Sides and a no-data square that are whole blocks of every level: GDAL's
// average overviews are then the very block means a reduced read of the
// cells gives. (Where a block holds some no-data, each level is the mean of
// the finer level's means, as gdaladdo makes them too, which weighs the
// cells a little differently.)
RasterSpec ripples() {
    RasterSpec spec;
    spec.width = 640;
    spec.height = 448;
    spec.geoTransform = {500, 2, 0, 9000, 0, -2};
    spec.hasNoData = true;
    spec.noData = -9999;
    for (int r = 0; r < spec.height; ++r)
        for (int c = 0; c < spec.width; ++c)
            spec.rowsTopDown.push_back(c / 64 == 2 && r / 64 == 1 ? spec.noData
                                           : 30 + 8 * std::sin(c / 9.0) * std::cos(r / 13.0) + 0.05 * r);
    return spec;
}

std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Makes a folder take no new file, also for root (an immutable folder),
// and undoes it. False when this system allows neither.
bool makeUnwritable(const std::string& folder, bool on) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            (void)ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }
    chmod(folder.c_str(), on ? 0555 : 0755);
    if (!on) return true;
    const std::string probe = folder + "/probe";
    fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
}

// Every tile of every level read through two rasters that must agree.
void expectSameTiles(const std::string& a, const std::string& b) {
    TiledRaster ra, rb;
    ASSERT_TRUE(openTiledRaster(a, ra));
    ASSERT_TRUE(openTiledRaster(b, rb));
    const LodRaster& layout = ra.layout;
    int compared = 0;
    for (int32_t level = 1; level <= rootLevel(layout); ++level)
        for (int32_t ty = 0; ty < levelTiles(layout.height, level); ++ty)
            for (int32_t tx = 0; tx < levelTiles(layout.width, level); ++tx) {
                TileSamples sa, sb;
                ASSERT_TRUE(readTileSamples(ra, {level, tx, ty}, sa));
                ASSERT_TRUE(readTileSamples(rb, {level, tx, ty}, sb));
                ASSERT_EQ(sa.values.size(), sb.values.size());
                for (size_t k = 0; k < sa.values.size(); ++k) {
                    ASSERT_EQ(std::isnan(sa.values[k]), std::isnan(sb.values[k])) << level << "/" << tx << "/" << ty;
                    if (!std::isnan(sa.values[k])) {
                        EXPECT_NEAR(sa.values[k], sb.values[k], 1e-3);
                    }
                    ++compared;
                }
            }
    EXPECT_GT(compared, 1000);
}

struct Stopper {
    int calls = 0;
};
int stopHalfway(double done, const char*, void* arg) {
    ++static_cast<Stopper*>(arg)->calls;
    return done < 0.5;
}

class RasterOverviews : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CACHE_HOME");
        if (old) oldCache = old, hadCache = true;
        setenv("XDG_CACHE_HOME", cacheHome.path.c_str(), 1);
        fs::create_directory(dir.file("data"));
        writeRaster(dir.file("plain.tif"), ripples());
        writeRaster(dir.file("data/dem.tif"), ripples());
    }
    void TearDown() override {
        makeUnwritable(dir.file("data"), false);
        if (hadCache)
            setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    OverviewOutcome prepare(const std::string& path, std::string& said, OverviewRequest request = {0}) {
        MessageCapture capture;
        const OverviewOutcome outcome = prepareOverviews(path, request);
        said = capture.take();
        return outcome;
    }

    TempDir dir, cacheHome;
    std::string oldCache;
    bool hadCache = false;
};

}  // namespace

TEST_F(RasterOverviews, BuiltOnceWhereTheyCanGoAndReadAsTheFileReads) {
    struct Case {
        const char* name;
        bool readOnlyFolder;
        OverviewOutcome built;
    };
    const Case cases[] = {
        {"writable folder", false, OverviewOutcome::BuiltBeside},
        {"read-only folder", true, OverviewOutcome::BuiltInCache},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = dir.file("data"), path = data + "/dem.tif";
        fs::remove(path + ".ovr");
        fs::remove_all(overviewCacheFolder());
        if (c.readOnlyFolder && !makeUnwritable(data, true)) GTEST_SKIP() << "no folder here refuses new files";
        std::string said;
        EXPECT_EQ(prepare(path, said), c.built);
        // One line says so, naming the file and where the overviews go.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path + " has no overviews"), std::string::npos) << said;
        const std::string where = c.readOnlyFolder ? overviewCacheFolder() : path + ".ovr";
        EXPECT_NE(said.find(where), std::string::npos) << said;
        EXPECT_EQ(filesIn(data).count("dem.tif.ovr"), c.readOnlyFolder ? 0u : 1u);
        EXPECT_EQ(cachedOverviewDataset(path).empty(), !c.readOnlyFolder);
        // Nothing temporary stays: beside the file, the file and its .ovr at most; in the cache, a pair.
        EXPECT_EQ(filesIn(data).size(), c.readOnlyFolder ? 1u : 2u);
        EXPECT_EQ(filesIn(overviewCacheFolder()).size(), c.readOnlyFolder ? 2u : 0u);

        TiledRaster raster;
        ASSERT_TRUE(openTiledRaster(path, raster));
        EXPECT_TRUE(raster.hasOverviews);
        expectSameTiles(dir.file("plain.tif"), path);

        // A second open finds them: no line, nothing new.
        const std::set<std::string> before = filesIn(data), cached = filesIn(overviewCacheFolder());
        EXPECT_EQ(prepare(path, said), OverviewOutcome::Present);
        EXPECT_EQ(said, "");
        EXPECT_EQ(filesIn(data), before);
        EXPECT_EQ(filesIn(overviewCacheFolder()), cached);
        makeUnwritable(data, false);
    }
}

TEST_F(RasterOverviews, ASmallRasterIsLeftAsItIs) {
    std::string said;
    EXPECT_EQ(prepare(dir.file("data/dem.tif"), said, OverviewRequest{}), OverviewOutcome::Small);
    EXPECT_EQ(said, "");
    EXPECT_EQ(filesIn(dir.file("data")), std::set<std::string>{"dem.tif"});
    EXPECT_EQ(filesIn(overviewCacheFolder()).size(), 0u);
}

TEST_F(RasterOverviews, ABuildThatStopsLeavesNoOverviewFile) {
    for (const bool readOnlyFolder : {false, true}) {
        SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "writable folder");
        const std::string data = dir.file("data"), path = data + "/dem.tif";
        if (readOnlyFolder && !makeUnwritable(data, true)) GTEST_SKIP() << "no folder here refuses new files";
        Stopper stopper;
        OverviewRequest request{0, stopHalfway, &stopper};
        std::string said;
        EXPECT_EQ(prepare(path, said, request), OverviewOutcome::NotBuilt);
        EXPECT_GT(stopper.calls, 1);
        EXPECT_NE(said.find("could not be built"), std::string::npos) << said;
        EXPECT_NE(said.find("reduced windows are read from the file"), std::string::npos) << said;
        EXPECT_EQ(filesIn(data), std::set<std::string>{"dem.tif"});
        EXPECT_EQ(filesIn(overviewCacheFolder()).size(), 0u);
        EXPECT_EQ(cachedOverviewDataset(path), "");
        // The file still reads, without overviews.
        TiledRaster raster;
        ASSERT_TRUE(openTiledRaster(path, raster));
        EXPECT_FALSE(raster.hasOverviews);
        makeUnwritable(data, false);
    }
}

TEST(CoarseCopyLevel, TheFirstLevelWithinTheCellsAskedFor) {
    struct Case {
        int64_t width, height, coarsestWidth, coarsestHeight, minCells;
        int32_t level;
    };
    const Case cases[] = {
        {40000, 40000, 5000, 5000, kOverviewMinCells, 5},  // a mosaic of 4000-cell files with 3 levels
        {40000, 40000, 157, 157, kOverviewMinCells, 0},    // overviews down to a few hundred cells
        {2100, 2100, 2100, 2100, kOverviewMinCells, 1},    // no overviews, just over the bound
        {2048, 2048, 2048, 2048, kOverviewMinCells, 0},    // exactly the bound
        {1000000, 3, 1000000, 3, 1000, 10},                // a strip: ceil(1e6 / 1024) x 1 cells
        {640, 448, 640, 448, 20000, 2},
        {0, 448, 0, 448, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coarseCopyLevel(c.width, c.height, c.coarsestWidth, c.coarsestHeight, c.minCells), c.level)
            << c.width << " x " << c.height;
}

TEST_F(RasterOverviews, OverviewsThatStopEarlyGetACoarseCopyReadAsTheFileReads) {
    const std::string path = dir.file("data/dem.tif");
    OverviewRequest request{20000};
    MessageCapture capture;
    ASSERT_TRUE(prepareCoarseCopy(path, request));
    const std::string said = capture.take();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(path + " has no overviews coarser"), std::string::npos) << said;
    // The copy alone is left in the cache folder, nothing beside the file.
    EXPECT_EQ(filesIn(overviewCacheFolder()).size(), 1u);
    EXPECT_EQ(filesIn(dir.file("data")), std::set<std::string>{"dem.tif"});

    TiledRaster raster;
    ASSERT_TRUE(openTiledRaster(path, raster));
    EXPECT_EQ(raster.coarseLevel, 2);
    EXPECT_TRUE(raster.coarse);
    expectSameTiles(dir.file("plain.tif"), path);

    // Found again: no line, nothing new.
    const std::set<std::string> cached = filesIn(overviewCacheFolder());
    ASSERT_TRUE(prepareCoarseCopy(path, request));
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(filesIn(overviewCacheFolder()), cached);
}

TEST_F(RasterOverviews, ACoarseCopyThatStopsLeavesNoFile) {
    Stopper stopper;
    OverviewRequest request{20000, stopHalfway, &stopper};
    MessageCapture capture;
    EXPECT_FALSE(prepareCoarseCopy(dir.file("data/dem.tif"), request));
    EXPECT_GT(stopper.calls, 0);
    EXPECT_NE(capture.take().find("could not be written (stopped)"), std::string::npos);
    EXPECT_EQ(filesIn(overviewCacheFolder()).size(), 0u);
    TiledRaster raster;
    ASSERT_TRUE(openTiledRaster(dir.file("data/dem.tif"), raster));
    EXPECT_FALSE(raster.coarse);
}
