/*
 * Drives loadSceneFile over small scene texts and checks what reaches the ViewerContext, the start
 * position and the console. SetUpTestSuite writes one shared folder of fixtures and makes it the
 * working directory. Each parameterised case then writes scene.txt, captures all messages during
 * the load and compares them exactly before its check runs. The checks read the global loaded
 * because their lambdas capture nothing. The SceneWords tests at the end pin the word-to-number
 * rules the parser uses.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include "model/context.h"
#include "scene/scene_parser.h"
#include "scene/scene_words.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// The context a scene file was loaded into by the case that runs.
ViewerContext loaded;

struct Start {
    // -1 marks a coordinate that no pos line has set.
    double x = -1, y = -1, z = -1;
};

void writeRoads(const std::string& path) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    // The shapefile driver ignores the raster sizes and band type given here.
    GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayer* layer = ds->CreateLayer("roads", nullptr, wkbLineString, nullptr);
    // Two lines of 2 and 3 vertices, 5 in all; their smallest x is 990 and their smallest y is
    // 2000.
    for (const char* wkt : {"LINESTRING (1000 2000, 1010 2010)", "LINESTRING (990 2005, 995 2020, 1000 2030)"}) {
        OGRFeature feature(layer->GetLayerDefn());
        OGRGeometry* geometry = nullptr;
        OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry);
        // The feature takes ownership of the geometry, so it is not freed here.
        feature.SetGeometryDirectly(geometry);
        // An ASSERT here only leaves this helper, not the test.
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    GDALClose(ds);
}

RasterSpec demSpec(double cellSize) {
    RasterSpec spec;
    spec.width = 3;
    spec.height = 2;
    // The top-left corner is at 1000, 2030. The lower-left cell centre is 1000 + c/2 and 2030 - 2c
    // + c/2: 1005, 2015 for c = 10, and 1010, 2000 for c = 20.
    spec.geoTransform = {1000, cellSize, 0, 2030, 0, -cellSize};
    // Rows run north first, so the southern row holds 4, 5, 6.
    spec.rowsTopDown = {1, 2, 3, 4, 5, 6};
    return spec;
}

// Every case runs in one folder of fixtures, made the working directory so
// that scene files name them by relative paths, as users write them.
class SceneFiles : public testing::Test {
protected:
    // One folder serves the whole suite; its destructor removes it in TearDownTestSuite.
    static inline std::unique_ptr<TempDir> dir;
    static inline std::filesystem::path previousDirectory;

    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        previousDirectory = std::filesystem::current_path();
        // The working directory must change before the fixtures are written, since they are
        // written by relative names.
        std::filesystem::current_path(dir->path);
        writeRaster("dem.tif", demSpec(10));
        writeRaster("depth.tif", demSpec(10));
        writeRaster("vx.tif", demSpec(10));
        writeRaster("vy.tif", demSpec(10));
        writeRaster("coarse.tif", demSpec(20));
        // Has a raster extension but holds text, so GDAL cannot open it.
        writeTextFile("notes.tif", "no raster\n");
        RasterSpec nanNoData = demSpec(10);
        nanNoData.hasNoData = true;
        nanNoData.noData = std::numeric_limits<double>::quiet_NaN();
        // Makes the first cell of the northern row the NaN no-data.
        nanNoData.rowsTopDown[0] = nanNoData.noData;
        writeRaster("nan.tif", nanNoData);
        RasterSpec terrain = demSpec(10);
        terrain.hasNoData = true;
        // Marks the second northern cell with the spec's default no-data, which
        // VectorFieldNoDataDiffers reports as -9999.
        terrain.rowsTopDown[1] = terrain.noData;
        writeRaster("terrain.tif", terrain);
        makeFifo("pipe.tif");
        std::filesystem::create_directory("mesh");
        // Three nodes and one triangle joining them, in mesh/domain.1 .node and .ele files.
        writeTextFile("mesh/domain.1.node", "3 2 1 1\n1 0 0 5 1\n2 10 0 6 0\n3 0 10 7 1\n");
        writeTextFile("mesh/domain.1.ele", "1 3 0\n1 1 2 3\n");
        writeRoads("roads.shp");
    }
    static void TearDownTestSuite() {
        // The old directory is restored before the folder is deleted, so the process never sits in
        // a removed directory.
        std::filesystem::current_path(previousDirectory);
        dir.reset();
    }

    std::string output;
    Start start;

    void parse(const std::string& scene) {
        // Clears any layers or settings left by the previous case.
        loaded = ViewerContext{};
        writeTextFile("scene.txt", scene);
        // A regression that opens the pipe fixture fails instead of hanging.
        EXPECT_TRUE(returnsWithin(30, "pipe.tif", [&] {
            MessageCapture messages;
            loadSceneFile("scene.txt", loaded, start.x, start.y, start.z);
            output = messages.text();
        }));
    }
};

struct SceneCase {
    const char* name;
    const char* scene;
    const char* output;
    // Runs after the load and gets the start position that pos lines filled in.
    std::function<void(const Start&)> check;
};

// Makes gtest print a failing case by its name.
void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }

class SceneLines : public SceneFiles, public testing::WithParamInterface<SceneCase> {};

TEST_P(SceneLines, LayersSettingsAndConsole) {
    const SceneCase& c = GetParam();
    parse(c.scene);
    EXPECT_EQ(output, c.output);
    c.check(start);
}

const float brown[3] = {200 / 255.0f, 180 / 255.0f, 150 / 255.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLines,
    testing::Values(
        SceneCase{"KeywordsAreExact", "Grid dem.tif 1 2 3\ngrids dem.tif 1 2 3\ntif_dirs d 1 2 3\nPOS 1 2 3\n", "",
                  [](const Start& s) {
                      // Keywords match only in exact lower case and spelling; other lines are
                      // ignored in silence, and POS does not set the start.
                      EXPECT_TRUE(nothingCreated(loaded.layers));
                      EXPECT_EQ(s.x, -1);
                  }},
        SceneCase{"LeadingBlankHidesTheKeyword", " grid dem.tif 1 2 3\n\tgrid dem.tif 1 2 3\n", "",
                  [](const Start&) { EXPECT_TRUE(nothingCreated(loaded.layers)); }},
        // The empty word is the path; 'dem.tif', '1', '2' are the colour.
        SceneCase{"TwoBlanksShiftTheArguments", "grid  dem.tif 1 2 3\n", "file  does not exist\n",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.grids.empty()); }},
        SceneCase{"PosNeedsThreeNumbers", "pos 10 20 30 40\npos 1 2\n", "",
                  [](const Start& s) {
                      // A fourth number is ignored, while a line with only two numbers is skipped
                      // and leaves the first line's values.
                      EXPECT_EQ(s.x, 10);
                      EXPECT_EQ(s.y, 20);
                      EXPECT_EQ(s.z, 30);
                  }},
        SceneCase{"PosShortLineChangesNothing", "pos 10 20\n", "",
                  [](const Start& s) {
                      EXPECT_EQ(s.x, -1);
                      EXPECT_EQ(s.y, -1);
                      EXPECT_EQ(s.z, -1);
                  }},
        SceneCase{"AnglesReducedKeepingSign", "angles 370 -370\n", "",
                  [](const Start&) {
                      // 370 and -370 come down by a full turn and keep their signs.
                      EXPECT_EQ(loaded.camera.heading, 10);
                      EXPECT_EQ(loaded.camera.pitch, -10);
                  }},
        // A pitch beyond straight up or down would turn the view upside
        // down: the line is left out, in silence; its equals past 270 stay.
        SceneCase{"AnglesUpsideDownLeftOut", "angles 20 -30\nangles 5 95\nangles 6 -135\nangles 7 -460\n", "",
                  [](const Start&) {
                      // Pitches 95, -135 and -460 (reduced to -100) all turn the view over, so
                      // their whole lines are dropped, heading included.
                      EXPECT_EQ(loaded.camera.heading, 20);
                      EXPECT_EQ(loaded.camera.pitch, -30);
                  }},
        SceneCase{"AnglesEqualsPast270Kept", "angles 20 -30\nangles 8 350\nangles 9 -270\n", "",
                  [](const Start&) {
                      // 350 and -270 are kept as written, not reduced further; the last line gives
                      // heading 9.
                      EXPECT_EQ(loaded.camera.heading, 9);
                      EXPECT_EQ(loaded.camera.pitch, -270);
                  }},
        SceneCase{"TileSizeTruncated", "tilesize 0.9\n", "", [](const Start&) { EXPECT_EQ(loaded.window.tileSize, 0); }},
        SceneCase{"LastSettingWins", "tilesize 100\nangles 5 6\ntilesize 250.9\nangles 20 -30\nout_dir a\nout_dir b\n",
                  "",
                  [](const Start&) {
                      // 250.9 is cut to 250. out_dir lines accumulate, while the other settings
                      // are replaced.
                      EXPECT_EQ(loaded.window.tileSize, 250);
                      EXPECT_EQ(loaded.camera.heading, 20);
                      EXPECT_EQ(loaded.camera.pitch, -30);
                      EXPECT_EQ(loaded.layers.outDirs, (std::vector<std::string>{"a", "b"}));
                  }},
        SceneCase{"LodAloneMeansOnePixel", "lod\n", "",
                  [](const Start&) {
                      // A bare lod turns on level of detail with a maximum pixel error of 1.
                      EXPECT_TRUE(loaded.lod.enabled);
                      EXPECT_EQ(loaded.lod.maxPixelError, 1);
                  }},
        SceneCase{"LodLastLineWins", "lod 3\nlod 0.5\n", "",
                  [](const Start&) { EXPECT_EQ(loaded.lod.maxPixelError, 0.5); }},
        SceneCase{"LodBadErrorIsOne", "lod -2\n", "", [](const Start&) { EXPECT_EQ(loaded.lod.maxPixelError, 1); }},
        SceneCase{"LodMemoryInMegabytes", "lod_memory 300\nlod_memory 0\nlod_memory many\n", "",
                  [](const Start&) { EXPECT_EQ(loaded.lod.memoryBytes, size_t{300} << 20); }},
        SceneCase{"NoLodWithoutTheKeyword", "grid dem.tif 1 2 3\n", "dem.tif\n",
                  [](const Start&) {
                      EXPECT_FALSE(loaded.lod.enabled);
                      EXPECT_FALSE(loaded.layers.grids.at(0).lod);
                  }},
        SceneCase{"LodTakesPlainGridsOnly", "grid dem.tif 1 2 3\ngrid depth.tif 1 2 3 add\nlod\n", "dem.tif\ndepth.tif\n",
                  [](const Start&) {
                      // lod marks grids read before it, but not the one loaded with add.
                      EXPECT_TRUE(loaded.layers.grids.at(0).lod);
                      EXPECT_FALSE(loaded.layers.grids.at(1).lod);
                  }},
        SceneCase{"OutDirAlone", "out_dir\n", "", [](const Start&) { EXPECT_TRUE(nothingCreated(loaded.layers)); }},
        SceneCase{"GridColourAndAdd", "grid dem.tif 255 128 0 add\ngrid dem.tif 255 128 0 Add\ngrid dem.tif 255 128\n",
                  "dem.tif\ndem.tif\n",
                  [](const Start&) {
                      // The third line, with only two colour words, is dropped without an echo,
                      // and "Add" is not the add word. Colour words are divided by 255. xll and
                      // yll are the lower-left cell centre, and -1e10 stands in when the raster
                      // declares no no-data. Cells are stored south first, so values[0] is 4. Each
                      // line reads its own cell array.
                      ASSERT_EQ(loaded.layers.grids.size(), 2u);
                      const GridLayer& g = loaded.layers.grids[0];
                      expectColor(g.color, 1.0f, static_cast<float>(128 / 255.0), 0.0f);
                      EXPECT_TRUE(g.add);
                      EXPECT_FALSE(loaded.layers.grids[1].add);
                      EXPECT_EQ(g.path, "dem.tif");
                      EXPECT_EQ(g.name, "dem.tif");
                      EXPECT_EQ(g.width, 3);
                      EXPECT_EQ(g.height, 2);
                      EXPECT_EQ(g.cellSize, 10);
                      EXPECT_EQ(g.xll, 1005);
                      EXPECT_EQ(g.yll, 2015);
                      EXPECT_EQ(g.noData, -1e10);
                      ASSERT_NE(g.values, nullptr);
                      EXPECT_EQ(g.values[0], 4.0f);  // first cell of the southern row
                      EXPECT_EQ(loaded.layers.grids[1].values.get() != g.values.get(), true);
                  }},
        SceneCase{"GridFileMissing", "grid missing.tif 1 2 3\ngrid dem.tif 1 2 3\n",
                  "file missing.tif does not exist\ndem.tif\n",
                  [](const Start&) {
                      // A missing file is reported and skipped, and the next line still loads.
                      ASSERT_EQ(loaded.layers.grids.size(), 1u);
                      EXPECT_EQ(loaded.layers.grids[0].path, "dem.tif");
                  }},
        SceneCase{"GridNotARasterStaysEmpty", "grid notes.tif 1 2 3\n",
                  "notes.tif\nfile notes.tif could not be opened by GDAL. Please check filepaths!",
                  [](const Start&) {
                      // A file GDAL cannot open still gives a layer, zero sized and without cells.
                      // Its error message has no trailing newline.
                      ASSERT_EQ(loaded.layers.grids.size(), 1u);
                      EXPECT_EQ(loaded.layers.grids[0].width, 0);
                      EXPECT_EQ(loaded.layers.grids[0].height, 0);
                      EXPECT_EQ(loaded.layers.grids[0].values, nullptr);
                  }},
        SceneCase{"TifDirCarriesAddAndThreshold", "tif_dir depths 0 80 255 add 0.05\ntif_dir more 255 0 0\n", "",
                  [](const Start&) {
                      // The second line has no fifth or sixth word, so it keeps the add flag and
                      // threshold of the line before.
                      ASSERT_EQ(loaded.layers.tifDirs.size(), 2u);
                      EXPECT_TRUE(loaded.layers.tifDirs[0].add);
                      EXPECT_EQ(loaded.layers.tifDirs[0].threshold, 0.05);
                      EXPECT_EQ(loaded.layers.tifDirs[0].folder, "depths");
                      expectColor(loaded.layers.tifDirs[0].color, 0, static_cast<float>(80 / 255.0), 1);
                      EXPECT_TRUE(loaded.layers.tifDirs[1].add);
                      EXPECT_EQ(loaded.layers.tifDirs[1].threshold, 0.05);
                      EXPECT_EQ(loaded.layers.tifDirs[1].folder, "more");
                      expectColor(loaded.layers.tifDirs[1].color, 1, 0, 0);
                  }},
        SceneCase{"TifDirDefaultsAndWordFive", "tif_dir a 1 2 3\ntif_dir b 1 2 3 plus 0.5\ntif_dir c 1 2 3 add\n", "",
                  [](const Start&) {
                      // A line with nothing after the colour falls back to add off and threshold
                      // 0.01. Any other fifth word than add turns add off but still sets the
                      // threshold from word six. A missing threshold keeps the previous one, 0.5.
                      ASSERT_EQ(loaded.layers.tifDirs.size(), 3u);
                      EXPECT_FALSE(loaded.layers.tifDirs[0].add);
                      EXPECT_EQ(loaded.layers.tifDirs[0].threshold, 0.01);
                      EXPECT_FALSE(loaded.layers.tifDirs[1].add);
                      EXPECT_EQ(loaded.layers.tifDirs[1].threshold, 0.5);
                      EXPECT_TRUE(loaded.layers.tifDirs[2].add);
                      EXPECT_EQ(loaded.layers.tifDirs[2].threshold, 0.5);
                  }},
        SceneCase{"GridAddThreshold", "grid dem.tif 1 2 3 add 0.05\ngrid dem.tif 1 2 3 add\ngrid dem.tif 1 2 3 Add 0.05\n",
                  "dem.tif\ndem.tif\ndem.tif\n",
                  [](const Start&) {
                      // Unlike tif_dir, a grid's threshold does not carry over: add alone gives 0.
                      // A fifth word other than add drops the threshold with the flag.
                      ASSERT_EQ(loaded.layers.grids.size(), 3u);
                      EXPECT_TRUE(loaded.layers.grids[0].add);
                      EXPECT_EQ(loaded.layers.grids[0].addThreshold, 0.05);
                      EXPECT_TRUE(loaded.layers.grids[1].add);
                      EXPECT_EQ(loaded.layers.grids[1].addThreshold, 0.0);
                      EXPECT_FALSE(loaded.layers.grids[2].add);
                      EXPECT_EQ(loaded.layers.grids[2].addThreshold, 0.0);
                  }},
        SceneCase{"VectorFieldIncompatible", "vector_field coarse.tif vx.tif vy.tif 10 255 255 0\n",
                  "vx.tif\nvy.tif\ncoarse.tif\nincompatible grids in vectorfield!\n"
                  "vector field: coarse.tif against vx.tif: cell size 20, not 10; "
                  "lower-left cell centre 1010 2000, not 1005 2015\n",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.vectorFields.empty()); }},
        SceneCase{"VectorFieldNoDataDiffers", "vector_field dem.tif vx.tif terrain.tif 10 255 255 0\n",
                  "vx.tif\nterrain.tif\ndem.tif\nincompatible grids in vectorfield!\n"
                  "vector field: terrain.tif against vx.tif: no-data value -9999, not -1e+10\n",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.vectorFields.empty()); }},
        // Velocities with NaN no-data on a terrain with -9999: NaN cells are
        // no-data whatever the other rasters say, so the field stands.
        SceneCase{"VectorFieldNaNVelocitiesOnTerrain", "vector_field terrain.tif nan.tif nan.tif 1 1 2 3\n",
                  "nan.tif\nnan.tif\nterrain.tif\n",
                  [](const Start&) {
                      // NaN cells count as no-data whatever no-data the other rasters declare.
                      // Here the field's no-data comes out as NaN, whereas in the next case, with
                      // only u NaN, it is -9999. The u, v and base files are echoed in that order.
                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      EXPECT_EQ(loaded.layers.vectorFields[0].width, 3);
                      EXPECT_TRUE(std::isnan(loaded.layers.vectorFields[0].noData));
                  }},
        SceneCase{"VectorFieldNaNAndNumberNoData", "vector_field terrain.tif nan.tif terrain.tif 1 1 2 3\n",
                  "nan.tif\nterrain.tif\nterrain.tif\n",
                  [](const Start&) {
                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      EXPECT_EQ(loaded.layers.vectorFields[0].noData, -9999);
                  }},
        // NaN no-data is the same no-data in all three rasters.
        SceneCase{"VectorFieldNaNNoData", "vector_field nan.tif nan.tif nan.tif 1 1 2 3\n",
                  "nan.tif\nnan.tif\nnan.tif\n",
                  [](const Start&) {
                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      EXPECT_TRUE(std::isnan(loaded.layers.vectorFields[0].noData));
                      EXPECT_EQ(loaded.layers.vectorFields[0].width, 3);
                  }},
        // A named pipe is never opened (the open would wait for a writer).
        SceneCase{"PipesAreRefusedUnopened",
                  "grid pipe.tif 1 2 3\nvector pipe.tif 1 2 3\n"
                  "vector_field dem.tif pipe.tif vy.tif 1 1 2 3\ngrid dem.tif 1 2 3\n",
                  "file pipe.tif is no regular file: not opened\n"
                  "file pipe.tif is no regular file: not opened\n"
                  "file pipe.tif is no regular file: not opened\n"
                  "dem.tif\n",
                  [](const Start&) {
                      // Each pipe line is refused before anything is opened or echoed, even on the
                      // vector_field line whose other files are fine, and the grid line after them
                      // still loads.
                      ASSERT_EQ(loaded.layers.grids.size(), 1u);
                      EXPECT_EQ(loaded.layers.grids[0].path, "dem.tif");
                      EXPECT_TRUE(loaded.layers.vectors.empty());
                      EXPECT_TRUE(loaded.layers.vectorFields.empty());
                  }},
        SceneCase{"VectorFieldMissingFile", "vector_field dem.tif vx.tif missing.tif 10 1 2 3\n",
                  "file missing file(s) for vector field\n",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.vectorFields.empty()); }},
        SceneCase{"VectorFieldOneUnreadable", "vector_field notes.tif vx.tif vy.tif 10 1 2 3\n",
                  "vx.tif\nvy.tif\nnotes.tif\nfile notes.tif could not be opened by GDAL. Please check "
                  "filepaths!incompatible grids in vectorfield!\nvector field: notes.tif holds no cells\n",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.vectorFields.empty()); }},
        // Nothing read compares equal to nothing read: the layer stays, empty.
        SceneCase{"VectorFieldNoneReadable", "vector_field notes.tif notes.tif notes.tif 0 1 2 3\n",
                  "notes.tif\nfile notes.tif could not be opened by GDAL. Please check filepaths!"
                  "notes.tif\nfile notes.tif could not be opened by GDAL. Please check filepaths!"
                  "notes.tif\nfile notes.tif could not be opened by GDAL. Please check filepaths!",
                  [](const Start&) {
                      // The step word 0 becomes 1, as sampleStepOf gives.
                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      EXPECT_EQ(loaded.layers.vectorFields[0].width, 0);
                      EXPECT_EQ(loaded.layers.vectorFields[0].sampleStep, 1u);
                  }},
        SceneCase{"MeshWithoutNodeFile", "mesh mesh/none 1 2 3\n", "",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.meshes.empty()); }},
        SceneCase{"VectorFileMissing", "vector none.shp 1 2 3\n", "",
                  [](const Start&) { EXPECT_TRUE(loaded.layers.vectors.empty()); }},
        SceneCase{"ExampleScene",
                  "#scene of one simulation run\n"
                  "tilesize 400\n"
                  "pos 512.5 256 80\n"
                  "angles 30 -20\n"
                  "out_dir results\n"
                  "grid dem.tif 200 180 150 #terrain\n"
                  "grid depth.tif 0 80 255 add\n"
                  "mesh mesh/domain.1 255 255 255\n"
                  "vector roads.shp 255 0 0\n"
                  "vector_field dem.tif vx.tif vy.tif 10 255 255 0\n"
                  "tif_dir depths 0 80 255 add 0.05\n",
                  "dem.tif\n"
                  "depth.tif\n"
                  "#####\n###\nloaded mesh mesh/domain.1: 3 points 0 lines 1 triangles\n"
                  "roads\nreading 2 features.....done\n"
                  "vx.tif\nvy.tif\ndem.tif\n",
                  [](const Start& s) {
                      // Lines and trailing words from # on are ignored.
                      EXPECT_EQ(loaded.window.tileSize, 400);
                      EXPECT_EQ(s.x, 512.5);
                      EXPECT_EQ(s.y, 256);
                      EXPECT_EQ(s.z, 80);
                      EXPECT_EQ(loaded.camera.heading, 30);
                      EXPECT_EQ(loaded.camera.pitch, -20);
                      EXPECT_EQ(loaded.layers.outDirs, (std::vector<std::string>{"results"}));

                      ASSERT_EQ(loaded.layers.grids.size(), 2u);
                      expectColor(loaded.layers.grids[0].color, brown[0], brown[1], brown[2]);
                      EXPECT_FALSE(loaded.layers.grids[0].add);
                      EXPECT_EQ(loaded.layers.grids[1].path, "depth.tif");
                      EXPECT_TRUE(loaded.layers.grids[1].add);

                      ASSERT_EQ(loaded.layers.meshes.size(), 1u);
                      const MeshLayer& mesh = loaded.layers.meshes[0];
                      // basePath keeps the path without extension, while name is its last
                      // component.
                      EXPECT_EQ(mesh.basePath, "mesh/domain.1");
                      EXPECT_EQ(mesh.name, "domain.1");
                      EXPECT_EQ(mesh.nodes.size(), 3u);
                      EXPECT_EQ(mesh.triangles.size(), 1u);
                      expectColor(mesh.color, 1, 1, 1);
                      // A loaded mesh gets display mode 1 with its wireframe shown.
                      EXPECT_EQ(mesh.displayMode, 1);
                      EXPECT_TRUE(mesh.showWireframe);

                      ASSERT_EQ(loaded.layers.vectors.size(), 1u);
                      const VectorLayer& roads = loaded.layers.vectors[0];
                      // The layer is named by its file, while the console printed the OGR layer
                      // name roads.
                      EXPECT_EQ(roads.name, "roads.shp");
                      EXPECT_EQ(roads.lines.size(), 2u);
                      // 2 + 3 vertices from writeRoads. The minimums combine both lines: x from
                      // the second and y from the first.
                      EXPECT_EQ(roads.vertexCount, 5);
                      EXPECT_TRUE(roads.showLines);
                      EXPECT_EQ(roads.minX, 990);
                      EXPECT_EQ(roads.minY, 2000);
                      expectColor(roads.color, 1, 0, 0);

                      ASSERT_EQ(loaded.layers.vectorFields.size(), 1u);
                      const VectorFieldLayer& field = loaded.layers.vectorFields[0];
                      EXPECT_EQ(field.baseFile, "dem.tif");
                      EXPECT_EQ(field.uFile, "vx.tif");
                      EXPECT_EQ(field.vFile, "vy.tif");
                      // The fifth word, 10, is the sample step.
                      EXPECT_EQ(field.sampleStep, 10u);
                      EXPECT_EQ(field.width, 3);
                      EXPECT_EQ(field.height, 2);
                      EXPECT_EQ(field.cellSize, 10);
                      EXPECT_EQ(field.xll, 1005);
                      EXPECT_EQ(field.yll, 2015);
                      EXPECT_EQ(field.noData, -1e10);
                      ASSERT_TRUE(field.uValues && field.vValues && field.baseValues);
                      // Index 5 is the last cell of the northern row, which the raster's top row
                      // holds as 3.
                      EXPECT_EQ(field.baseValues[5], 3.0f);
                      expectColor(field.color, 1, 1, 0);

                      ASSERT_EQ(loaded.layers.tifDirs.size(), 1u);
                      EXPECT_EQ(loaded.layers.tifDirs[0].folder, "depths");
                      EXPECT_TRUE(loaded.layers.tifDirs[0].add);
                      EXPECT_EQ(loaded.layers.tifDirs[0].threshold, 0.05);
                  }}),
    [](const testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

TEST_F(SceneFiles, MissingSceneFileCreatesNothing) {
    loaded = ViewerContext{};
    Start s;
    MessageCapture messages;
    loadSceneFile("nothere.txt", loaded, s.x, s.y, s.z);
    // Only the error line is printed, and the context stays empty.
    EXPECT_EQ(messages.text(), "ERROR parsing: file 'nothere.txt' was not found\n");
    EXPECT_TRUE(nothingCreated(loaded.layers));
}

TEST_F(SceneFiles, VectorThatIsNoVectorDataStopsTheLoading) {
    writeTextFile("bad.shp", "no shapefile\n");
    writeTextFile("stop.txt", "grid dem.tif 1 2 3\nvector bad.shp 1 2 3\ngrid dem.tif 1 2 3\n");
    loaded = ViewerContext{};
    Start s;
    MessageCapture messages;
    // A vector file that OGR cannot read makes the load return false, and the scene is left at
    // that line.
    EXPECT_FALSE(loadSceneFile("stop.txt", loaded, s.x, s.y, s.z));
    // The first grid is echoed, but the vector line prints no name before it fails.
    EXPECT_EQ(messages.text(), "dem.tif\nOpen failed.\n");
    EXPECT_EQ(loaded.layers.grids.size(), 1u);  // nothing after the bad line is read
    EXPECT_TRUE(loaded.layers.vectors.empty());
}

TEST(SceneWords, Numbers) {
    // Reads the longest leading decimal number and ignores the rest; a word with no leading number
    // gives 0.
    EXPECT_EQ(numberOf("12m"), 12);
    EXPECT_EQ(numberOf("-2.5e2"), -250);
    EXPECT_EQ(numberOf("+.5"), 0.5);
    EXPECT_EQ(numberOf("abc"), 0);
    EXPECT_EQ(numberOf(""), 0);
    // Hex notation is not read, so only the leading 0 counts.
    EXPECT_EQ(numberOf("0x1p3"), 0);  // decimal only: reads the leading 0
    // Infinity words and overflow give HUGE_VAL with their sign, and nan gives NaN.
    EXPECT_EQ(numberOf("inf"), HUGE_VAL);
    EXPECT_EQ(numberOf("-Infinity"), -HUGE_VAL);
    EXPECT_EQ(numberOf("1e999"), HUGE_VAL);
    EXPECT_TRUE(std::isnan(numberOf("nan")));
}

TEST(SceneWords, SampleSteps) {
    // Fractions are cut off, and steps below 1 or words that are no number become 1.
    EXPECT_EQ(sampleStepOf("10"), 10u);
    EXPECT_EQ(sampleStepOf("7.9"), 7u);
    EXPECT_EQ(sampleStepOf("+3"), 3u);
    EXPECT_EQ(sampleStepOf("0"), 1u);
    EXPECT_EQ(sampleStepOf("-4"), 1u);
    EXPECT_EQ(sampleStepOf("x"), 1u);
    // Steps too large for 32 bits are clamped to UINT32_MAX.
    EXPECT_EQ(sampleStepOf("99999999999999999999"), UINT32_MAX);
}

TEST(SceneWords, ColourComponents) {
    // Divides by 255 and clamps to 0 .. 1.
    EXPECT_EQ(colorComponent("0"), 0.0f);
    EXPECT_EQ(colorComponent("255"), 1.0f);
    EXPECT_EQ(colorComponent("300"), 1.0f);
    EXPECT_EQ(colorComponent("-5"), 0.0f);
    EXPECT_EQ(colorComponent("128"), static_cast<float>(128 / 255.0));
    // NaN ends at the upper end of the range, and a word that is no number at 0.
    EXPECT_EQ(colorComponent("nan"), 1.0f);
    EXPECT_EQ(colorComponent("red"), 0.0f);
}

TEST(SceneWords, AnglesAndWindowSizes) {
    // Removes whole turns and keeps the sign, so -400 gives -40 and 360 gives 0; infinite or NaN
    // angles give NaN.
    EXPECT_EQ(angleOf("450"), 90);
    EXPECT_EQ(angleOf("-30"), -30);
    EXPECT_EQ(angleOf("-400"), -40);
    EXPECT_EQ(angleOf("360"), 0);
    EXPECT_TRUE(std::isnan(angleOf("inf")));
    EXPECT_TRUE(std::isnan(angleOf("nan")));
    // Window sizes are cut toward zero, NaN becomes 0, and values beyond the 32-bit range clamp to
    // INT32_MAX or INT32_MIN.
    EXPECT_EQ(windowSizeOf("250.9"), 250);
    EXPECT_EQ(windowSizeOf("-250.9"), -250);
    EXPECT_EQ(windowSizeOf("nan"), 0);
    EXPECT_EQ(windowSizeOf("1e300"), INT32_MAX);
    EXPECT_EQ(windowSizeOf("-inf"), INT32_MIN);
}

}  // namespace
