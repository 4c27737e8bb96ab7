// Colour by value from the scene style down to the colour buffers: ranges and
// tables resolved, an "add" grid coloured by its own value, vector fields by
// speed, refusals keeping the flat colour.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/layer_styles.h"
#include "geometry/colour_ramp.h"
#include "geometry/grid_geometry.h"
#include "geometry/vector_field_geometry.h"
#include "readers/grid_accumulation.h"
#include "tests/support/test_support.h"

namespace {

LayerStyle rampStyle(const std::string& name, StyleRange range, double min = 0, double max = 0) {
    LayerStyle style;
    style.hasRamp = true;
    style.rampName = name;
    style.range = range;
    style.min = min;
    style.max = max;
    style.lineNumber = 7;
    return style;
}

// colors holds three floats per vertex in 0..1. Each is scaled by 255 and rounded to a byte so it
// can be compared with an Rgb ramp entry; 0.5 gives 127.5, which rounds to 128.
Rgb vertexColour(const std::vector<float>& colors, size_t k) {
    auto byte = [&](size_t c) { return static_cast<uint8_t>(std::lround(colors[3 * k + c] * 255)); };
    return {byte(0), byte(1), byte(2)};
}

// Returns a copy of the built-in viridis ramp, used as the expected colour table.
ColourRamp viridis() { return *findBuiltInRamp("viridis"); }

TEST(LayerStyles, AddGridIsColouredByItsOwnValueNotItsStackedHeight) {
    const std::vector<float> terrain = {100, 101, 102, 103, 104, 105, 106, 107, 108};
    const std::vector<float> depth = {0.5f, 1, 1.5f, 2, 2.5f, 3, 0.25f, 0.75f, 2.75f};
    GridLayer base = makeGrid(3, 3, 0, 0, 1, -9999, terrain);
    GridLayer water = makeGrid(3, 3, 0, 0, 1, -9999, depth);
    water.add = true;
    water.style = rampStyle("viridis", StyleRange::Fixed, 0, 3);
    std::string message;
    // A Fixed range resolves from the style's own min and max, so both ValueRanges can be empty
    // here.
    ASSERT_TRUE(resolveStyleRamp(water.style, ValueRange{}, ValueRange{}, message)) << message;
    // keepOwnValues runs before accumulateGrid stacks the depths onto the terrain, so the depths
    // are what the ramp colours by later.
    keepOwnValues(water);
    accumulateGrid(water, base, 0.0);

    const GridGeometry g = computeGridGeometry(water, -5, -5, 20, 20, false, true, false, 0, 0);
    ASSERT_EQ(g.vertexCount, 9);
    for (size_t k = 0; k < 9; ++k) {
        // Each vertex height is terrain plus depth, for example 100 + 0.5 for vertex 0, while its
        // colour follows the depth alone.
        EXPECT_FLOAT_EQ(g.positions[3 * k + 2], terrain[k] + depth[k]);  // drawn stacked
        EXPECT_EQ(vertexColour(g.colors, k), rampColour(viridis(), depth[k], 0, 3)) << k;
    }
    // The same grid without add is coloured by its height.
    GridLayer plain = makeGrid(3, 3, 0, 0, 1, -9999, terrain);
    plain.style = rampStyle("viridis", StyleRange::Auto);
    // For Auto, the range comes from the layer's values, with -9999 left out; here that is
    // 100..108.
    ASSERT_TRUE(resolveStyleRamp(plain.style, layerRange(plain.values.get(), 9, -9999), ValueRange{}, message));
    EXPECT_EQ(plain.style.min, 100);
    EXPECT_EQ(plain.style.max, 108);
    keepOwnValues(plain);
    // Without add, keepOwnValues sets no separate colour values, so the colour comes from the
    // grid's own heights.
    EXPECT_FALSE(plain.colourValues);
    const GridGeometry h = computeGridGeometry(plain, -5, -5, 20, 20, false, true, false, 0, 0);
    // The lowest height, 100, takes ramp entry 0 and the highest, 108, takes entry 255.
    EXPECT_EQ(vertexColour(h.colors, 0), viridis().entries[0]);
    EXPECT_EQ(vertexColour(h.colors, 8), viridis().entries[255]);
}

// Values beyond the range take the end colours, min == max the middle one.
TEST(LayerStyles, RangeEndsAndEmptyRange) {
    // entry indexes the 256-entry viridis table; it is the colour expected for value within
    // min..max.
    struct Case {
        double min, max;
        float value;
        int entry;
    };
    // Below-range values clamp to entry 0 and above-range values to 255; the exact ends give 0 and
    // 255. When min == max, every value gives 128. With min 3 and max 0, the value 3, which equals
    // min, still gives entry 0.
    const std::vector<Case> cases = {{0, 3, -1, 0}, {0, 3, 7, 255}, {0, 3, 0, 0}, {0, 3, 3, 255},
                                     {2, 2, 2, 128}, {2, 2, -50, 128}, {3, 0, 3, 0}};
    for (const Case& c : cases) {
        // A 2x1 grid, so two vertices and enough cells to draw.
        GridLayer grid = makeGrid(2, 1, 0, 0, 1, -9999, {c.value, c.value});
        grid.style = rampStyle("viridis", StyleRange::Fixed, c.min, c.max);
        std::string message;
        ASSERT_TRUE(resolveStyleRamp(grid.style, ValueRange{}, ValueRange{}, message));
        const GridGeometry g = computeGridGeometry(grid, -5, -5, 20, 20, false, false, false, 0, 0);
        ASSERT_EQ(g.vertexCount, 2);
        EXPECT_EQ(vertexColour(g.colors, 0), viridis().entries[c.entry])
            << c.value << " over " << c.min << ".." << c.max;
    }
}

TEST(LayerStyles, NaNAndNoDataCellsOfARampGridAreNotDrawn) {
    // Of the three cells, only the value 1 can be drawn, because NaN and the no-data value -9999
    // are dropped, hence a vertex count of 1.
    GridLayer grid = makeGrid(3, 1, 0, 0, 1, -9999, {1, std::nanf(""), -9999});
    grid.style = rampStyle("viridis", StyleRange::Fixed, 0, 3);
    std::string message;
    ASSERT_TRUE(resolveStyleRamp(grid.style, ValueRange{}, ValueRange{}, message));
    EXPECT_EQ(computeGridGeometry(grid, -5, -5, 20, 20, true, true, true, 0, 0).vertexCount, 1);
    // A default style has no ramp, so the grid falls back to its flat colour.
    grid.style = LayerStyle{};  // flat colour: NaN cells are never drawn either
    EXPECT_EQ(computeGridGeometry(grid, -5, -5, 20, 20, true, true, true, 0, 0).vertexCount, 1);
}

TEST(LayerStyles, RangesThatCannotBeHadKeepTheFlatColour) {
    TempDir dir;
    std::string message;
    LayerStyle series = rampStyle("depth", StyleRange::Series);
    // Series takes its range from the third argument, the series range 0.5..4, and ignores the
    // layer range.
    ASSERT_TRUE(resolveStyleRamp(series, ValueRange{}, ValueRange{0.5, 4, true}, message));
    EXPECT_EQ(series.min, 0.5);
    EXPECT_EQ(series.max, 4);

    LayerStyle empty = rampStyle("viridis", StyleRange::Auto);
    // Auto with an empty layer range is refused; hasRamp is cleared and the message names the
    // scene line.
    EXPECT_FALSE(resolveStyleRamp(empty, ValueRange{}, ValueRange{}, message));
    EXPECT_FALSE(empty.hasRamp);
    EXPECT_EQ(message.rfind("scene line 7: ramp auto", 0), 0u) << message;

    // A colour file that went bad after the scene was read.
    const std::string bad = dir.file("bad.txt");
    writeTextFile(bad, "0 10 20 30\n");
    // With rampName empty, the colour table is read from rampFile.
    LayerStyle file = rampStyle("", StyleRange::Fixed, 0, 1);
    file.rampFile = bad;
    EXPECT_FALSE(resolveStyleRamp(file, ValueRange{}, ValueRange{}, message));
    EXPECT_FALSE(file.hasRamp);
    EXPECT_EQ(message.rfind("scene line 7: ", 0), 0u) << message;
    GridLayer grid = makeGrid(2, 1, 0, 0, 1, -9999, {0.5f, 0.5f});
    grid.color = {0.2f, 0.4f, 0.6f};
    grid.style = file;
    const GridGeometry g = computeGridGeometry(grid, -5, -5, 20, 20, false, false, false, 0, 0);
    // After the refusal, the grid is drawn in its flat colour, so vertex 0's green component is
    // 0.4.
    EXPECT_FLOAT_EQ(g.colors[1], 0.4f);

    // A good colour file is resolved over the range.
    const std::string good = dir.file("good.txt");
    // Percent stops are placed over the style's range: 0% falls on min 10 (blue) and 100% on max
    // 20 (red).
    writeTextFile(good, "0% 0 0 255\n100% 255 0 0\n");
    LayerStyle fromFile = rampStyle("", StyleRange::Fixed, 10, 20);
    fromFile.rampFile = good;
    ASSERT_TRUE(resolveStyleRamp(fromFile, ValueRange{}, ValueRange{}, message)) << message;
    EXPECT_EQ(rampColour(fromFile.ramp, 20, 10, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(rampColour(fromFile.ramp, 10, 10, 20), (Rgb{0, 0, 255}));
}

TEST(LayerStyles, VectorFieldColouredBySpeedWithScaledArrows) {
    VectorFieldLayer field;
    field.width = 2;
    field.height = 1;
    field.cellSize = 10;
    field.noData = -9999;
    field.color = {1, 1, 1};
    field.uValues = FloatArray(new float[2]{3, 0});
    // The two cells have (u, v) of (3, 4) and (0, 1), so their speeds are 5 and 1.
    field.vValues = FloatArray(new float[2]{4, 1});
    field.baseValues = FloatArray(new float[2]{0, 0});
    field.style = rampStyle("viridis", StyleRange::Fixed, 0, 5);
    field.style.arrowScale = 2;
    std::string message;
    ASSERT_TRUE(resolveStyleRamp(field.style, ValueRange{}, ValueRange{}, message));
    const VectorFieldGeometry g = computeVectorFieldGeometry(field, -50, -50, 100, 100, 0, 0);
    // Two arrows times three segments times two vertices gives 12.
    ASSERT_EQ(g.vertexCount, 12);  // shaft and two barbs per arrow
    // positions[3] and positions[4] are the x and y of vertex 1, the shaft's far end; arrowScale 2
    // turns (3, 4) into (6, 8).
    EXPECT_FLOAT_EQ(g.positions[3], 6);  // tip at 2 x (3, 4)
    EXPECT_FLOAT_EQ(g.positions[4], 8);
    // Barbs start at the tip and point back along the shaft.
    EXPECT_FLOAT_EQ(g.positions[6], 6);
    EXPECT_LT(g.positions[9], 6);
    EXPECT_LT(g.positions[10], 8);
    // Vertices 0 to 5 belong to the first arrow; speed 5 equals max, so they take entry 255.
    // Vertices 6 to 11 belong to the second arrow, with speed 1.
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(vertexColour(g.colors, k), viridis().entries[255]);
    for (size_t k = 6; k < 12; ++k) EXPECT_EQ(vertexColour(g.colors, k), rampColour(viridis(), 1, 0, 5));
    // Without style: plain segments along (u, v) in the flat colour.
    field.style = LayerStyle{};
    const VectorFieldGeometry plain = computeVectorFieldGeometry(field, -50, -50, 100, 100, 0, 0);
    // Unstyled, each cell gives one segment of two vertices, unscaled, so the first one ends at u
    // = 3.
    ASSERT_EQ(plain.vertexCount, 4);
    EXPECT_FLOAT_EQ(plain.positions[3], 3);
    EXPECT_FLOAT_EQ(plain.colors[0], 1);
}

TEST(LayerStyles, LowestPointOverEveryLayerKind) {
    SceneLayers layers;
    // With no layers at all, the result is 0.
    EXPECT_EQ(lowestPoint(layers), 0);
    layers.grids.push_back(makeGrid(2, 2, 0, 0, 1, -9999, {-9999, 12, 15, 14}));
    EXPECT_EQ(lowestPoint(layers), 12);  // no-data left out
    MeshLayer mesh;
    // A node's third field is its height; 11 is below the grid's lowest value, 12.
    mesh.nodes = {{0, 0, 11, 0}, {1, 0, 20, 0}};
    layers.meshes.push_back(std::move(mesh));
    EXPECT_EQ(lowestPoint(layers), 11);
    VectorLayer vector;
    // One line whose second point has height 9.5, lower than everything before.
    vector.lines = {{{0, 0, 30}, {1, 1, 9.5}}};
    layers.vectors.push_back(std::move(vector));
    EXPECT_EQ(lowestPoint(layers), 9.5);
}

}  // namespace
