// Malformed scene files through parseSceneFile: lines with missing words,
// numbers that are no numbers, NaN and infinity in every numeric position,
// and text that is not what an editor shows. What the program as a whole does
// with such settings is tested end to end in tests/e2e/test_malformed_input.py.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "model/context.h"
#include "scene/scene_parser.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// The context a scene file was loaded into by the case that runs.
ViewerContext loaded;

struct Start {
    double x = -1, y = -1, z = -1;
};

struct SceneCase {
    const char* name;
    std::string scene;
    std::string console;
    std::function<void(const Start&)> check;
};

void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }

// Relative paths of the scene lines name the fixtures of one folder, made the
// working directory for the suite.
class MalformedScene : public testing::TestWithParam<SceneCase> {
protected:
    static inline std::unique_ptr<TempDir> dir;
    static inline std::filesystem::path previous;

    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir->path);
        RasterSpec spec;
        spec.width = 2;
        spec.height = 2;
        spec.geoTransform = {100, 10, 0, 220, 0, -10};
        spec.rowsTopDown = {1, 2, 3, 4};
        writeRaster("dem.tif", spec);
        // Files that would end the run (vector) or be read (mesh) if a short
        // line were taken.
        writeTextFile("notes.txt", "not vector data\n");
        writeTextFile("m.node", "1 2 1 0\n1 0 0 0 0\n");
    }
    static void TearDownTestSuite() {
        std::filesystem::current_path(previous);
        dir.reset();
    }
};

TEST_P(MalformedScene, ParsedAsDefined) {
    const SceneCase& c = GetParam();
    loaded = ViewerContext{};
    writeTextFile("scene.txt", c.scene);
    Start start;
    MessageCapture messages;
    loadSceneFile("scene.txt", loaded, start.x, start.y, start.z);
    EXPECT_EQ(messages.text(), c.console);
    c.check(start);
    loaded = ViewerContext{};
}

const std::string kFieldRead = "dem.tif\ndem.tif\ndem.tif\n";
const char kNulScene[] = "grid\0 dem.tif 1 2 3\ntilesize 8\0 9\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScene,
    testing::Values(
        // One word short for every keyword not covered elsewhere: ignored,
        // also when the files named exist (notes.txt would end the run as a
        // vector source).
        SceneCase{"OneWordShort",
                  "angles 5\ntilesize\nvector_field dem.tif dem.tif dem.tif 1 2 3\nmesh m 1 2\n"
                  "vector notes.txt 1 2\ntif_dir d 1 2\n",
                  "",
                  [](const Start& s) {
                      EXPECT_TRUE(nothingCreated(loaded.layers));
                      EXPECT_EQ(loaded.camera.heading, 0);
                      EXPECT_EQ(loaded.window.tileSize, 1000);
                      EXPECT_EQ(s.x, -1);
                  }},
        // Words that are no numbers read as their leading number, or 0.
        SceneCase{"NumbersThatAreNotNumbers",
                  "pos x 12m .5e\nangles north -up\ntilesize big\ngrid dem.tif red 12m 0x80\n"
                  "tif_dir d red green blue add thick\nvector_field dem.tif dem.tif dem.tif every 1 2 3\n",
                  "dem.tif\n" + kFieldRead,
                  [](const Start& s) {
                      EXPECT_EQ(s.x, 0);
                      EXPECT_EQ(s.y, 12);
                      EXPECT_EQ(s.z, 0.5);
                      EXPECT_EQ(loaded.camera.heading, 0);
                      EXPECT_EQ(loaded.camera.pitch, 0);
                      EXPECT_EQ(loaded.window.tileSize, 0);
                      ASSERT_EQ(loaded.layers.grids.size(), 1u);
                      expectColor(loaded.layers.grids[0].color, 0, static_cast<float>(12 / 255.0), 0);
                      ASSERT_EQ(loaded.layers.tifDirs.size(), 1u);
                      expectColor(loaded.layers.tifDirs[0].color, 0, 0, 0);
                      EXPECT_TRUE(loaded.layers.tifDirs[0].add);
                      EXPECT_EQ(loaded.layers.tifDirs[0].threshold, 0);
                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      EXPECT_EQ(loaded.layers.vectorFields[0].sampleStep, 1u);
                  }},
        // NaN in every numeric position.
        SceneCase{"NaNEverywhere",
                  "pos nan nan nan\nangles nan -nan\ntilesize nan\ngrid dem.tif nan nan nan\n"
                  "tif_dir d nan nan nan add nan\nvector_field dem.tif dem.tif dem.tif nan nan nan nan\n",
                  "dem.tif\n" + kFieldRead,
                  [](const Start& s) {
                      EXPECT_TRUE(std::isnan(s.x) && std::isnan(s.y) && std::isnan(s.z));
                      EXPECT_TRUE(std::isnan(loaded.camera.heading) && std::isnan(loaded.camera.pitch));
                      EXPECT_EQ(loaded.window.tileSize, 0);
                      ASSERT_EQ(loaded.layers.grids.size(), 1u);
                      expectColor(loaded.layers.grids[0].color, 1, 1, 1);
                      ASSERT_EQ(loaded.layers.tifDirs.size(), 1u);
                      expectColor(loaded.layers.tifDirs[0].color, 1, 1, 1);
                      EXPECT_TRUE(std::isnan(loaded.layers.tifDirs[0].threshold));
                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      EXPECT_EQ(loaded.layers.vectorFields[0].sampleStep, 1u);
                      expectColor(loaded.layers.vectorFields[0].color, 1, 1, 1);
                  }},
        // Infinity, spelled and by overflow, in every numeric position.
        SceneCase{"InfinityEverywhere",
                  "pos inf -inf 1e400\nangles inf -infinity\ntilesize inf\ngrid dem.tif inf -inf 1e999\n"
                  "tif_dir d -inf inf 1e400 add inf\nvector_field dem.tif dem.tif dem.tif inf inf -inf 1e400\n",
                  "dem.tif\n" + kFieldRead,
                  [](const Start& s) {
                      EXPECT_EQ(s.x, HUGE_VAL);
                      EXPECT_EQ(s.y, -HUGE_VAL);
                      EXPECT_EQ(s.z, HUGE_VAL);
                      EXPECT_TRUE(std::isnan(loaded.camera.heading) && std::isnan(loaded.camera.pitch));
                      EXPECT_EQ(loaded.window.tileSize, INT32_MAX);
                      expectColor(loaded.layers.grids.at(0).color, 1, 0, 1);
                      expectColor(loaded.layers.tifDirs.at(0).color, 0, 1, 1);
                      EXPECT_EQ(loaded.layers.tifDirs[0].threshold, HUGE_VAL);
                      EXPECT_EQ(loaded.layers.vectorFields.at(0).sampleStep, 1u);
                      expectColor(loaded.layers.vectorFields[0].color, 1, 0, 1);
                  }},
        SceneCase{"TileSizeBelowInt", "tilesize -1e400\n", "",
                  [](const Start&) { EXPECT_EQ(loaded.window.tileSize, INT32_MIN); }},
        SceneCase{"TileSizeBeyondInt", "tilesize 4294967296\n", "",
                  [](const Start&) { EXPECT_EQ(loaded.window.tileSize, INT32_MAX); }},
        // A byte-order mark makes the first keyword unknown: that line is lost.
        SceneCase{"ByteOrderMark", "\xEF\xBB\xBFgrid dem.tif 1 2 3\ntilesize 7\n", "",
                  [](const Start&) {
                      EXPECT_TRUE(loaded.layers.grids.empty());
                      EXPECT_EQ(loaded.window.tileSize, 7);
                  }},
        // A NUL byte is an ordinary character: "grid\0" is no keyword.
        SceneCase{"NulByte", std::string(kNulScene, sizeof(kNulScene) - 1), "",
                  [](const Start&) {
                      EXPECT_TRUE(loaded.layers.grids.empty());
                      EXPECT_EQ(loaded.window.tileSize, 8);
                  }},
        // Carriage returns alone do not end lines: one line, whose fourth word
        // is "3\rangles", read as 3.
        SceneCase{"CarriageReturnsOnly", "pos 1 2 3\rangles 4 5\r", "",
                  [](const Start& s) {
                      EXPECT_EQ(s.z, 3);
                      EXPECT_EQ(loaded.camera.heading, 0);
                  }},
        // No limit on a line: a path of 100000 characters is just a missing file.
        SceneCase{"VeryLongPath", "grid " + std::string(100000, 'a') + " 1 2 3\n",
                  "file " + std::string(100000, 'a') + " does not exist\n",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.grids.empty()); }}),
    [](const testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

}  // namespace
