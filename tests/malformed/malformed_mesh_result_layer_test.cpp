// mesh_result lines that cannot be drawn as written: the line each prints and
// whether the layer stays. Files come from tests/support/make_mesh_results.py.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// One scene to load: its text, how many mesh layers must survive the load, and the exact console
// lines it must print, in order.
struct LayerCase {
    const char* name;
    // Each F is replaced by the fixture folder before the scene is written, so a case can name
    // fixture files without knowing where the script put them.
    std::string lines;  // F stands for the fixture folder
    size_t layers;      // mesh layers loaded
    std::vector<std::string> console;
};

// gtest prints a failing parameter through this overload, so a failure shows the case's name
// instead of the struct's bytes.
void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

// Replaces every occurrence of from with to, left to right, searching on from the end of each
// inserted text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Past each replacement: the folder may hold the letter itself.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

class MalformedMeshResultLayer : public testing::TestWithParam<LayerCase> {};

TEST_P(MalformedMeshResultLayer, PrintsItsLineAndKeepsWhatItCan) {
    const LayerCase& c = GetParam();
    // An empty folder means the fixture files were not made; the test stops rather than load a
    // scene whose F paths point nowhere.
    ASSERT_FALSE(meshResultFixtures().empty());
    TempDir dir;
    writeTextFile(dir.file("scene.txt"), replaced(c.lines, "F", meshResultFixtures()));
    ViewerContext ctx;
    // loadSceneFile needs somewhere to put these three values; this test does not check them.
    double x = 0, y = 0, z = 0;
    MessageCapture capture;
    // A refused mesh_result line does not fail the scene: the load returns true and only the layer
    // is left out.
    ASSERT_TRUE(loadSceneFile(dir.file("scene.txt"), ctx, x, y, z));
    std::vector<std::string> lines;
    // The printed lines hold the real folder; turning it back into F lets them match the expected
    // lines.
    for (const std::string& line : capture.lines()) lines.push_back(replaced(line, meshResultFixtures(), "F"));
    EXPECT_EQ(lines, c.console);
    // ArrowsWithoutVelocity keeps its layer (1) though its arrows are refused; each of the other
    // cases leaves none.
    EXPECT_EQ(ctx.layers.meshes.size(), c.layers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMeshResultLayer,
    testing::Values(
        LayerCase{"UnknownQuantity", "mesh_result F/sloped_bed.nc flow 0 0 255\n", 0,
                  {"mesh result F/sloped_bed.nc: no scalar quantity 'flow' (the file has: mesh2d_node_z, "
                   "mesh2d_waterdepth, mesh2d_ucmag, elevation, depth, stage, speed)"}},
        LayerCase{"VectorQuantity", "mesh_result F/fixed_bed.sww momentum 0 0 255\n", 0,
                  {"mesh result F/fixed_bed.sww: no scalar quantity 'momentum' (the file has: elevation, stage, "
                   "xmomentum, ymomentum, depth, speed)"}},
        LayerCase{"WaterWithoutBed", "mesh_result F/depth_without_bed.nc depth 0 0 255\n", 0,
                  {"mesh result F/depth_without_bed.nc: 'depth' needs the bed elevation to draw the water over it"}},
        LayerCase{"ArrowsWithoutVelocity", "mesh_result F/sloped_bed.nc depth 0 0 255\narrows 2\n", 1,
                  {"mesh result F/sloped_bed.nc: no velocity or momenta for arrows"}},
        LayerCase{"MissingFile", "mesh_result F/missing.nc depth 0 0 255\n", 0,
                  {"mesh result F/missing.nc: no readable file"}}),
    [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

}  // namespace
