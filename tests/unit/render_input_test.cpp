/*
 * Tests the input and scene helpers: display modes that cycle for grid, mesh and vector layers,
 * stepping the active layer through grids, meshes and vectors, and the look vector built from
 * heading and pitch. It also tests camera moves, the plan for re-centring the tile window, and the
 * numbering of screenshot files. The camera tests write global scene state, so the CameraState
 * fixture resets it before and after each of them.
 */
#include <cmath>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "app/scene_state.h"
#include "render/frame.h"
#include "render/input.h"
#include "tests/support/test_support.h"

struct GridFlags {
    bool points, rows, columns, triangles, quads;
};

TEST(DisplayModes, GridCyclesThroughSevenModes) {
    const GridFlags table[7] = {
        {false, false, false, false, false}, {true, false, false, false, false},
        {false, true, false, false, false},  {false, false, true, false, false},
        {false, true, true, false, false},   {false, false, false, true, false},
        {false, false, false, false, true},
    };
    GridLayer grid;  // starts in mode 1
    for (int press = 1; press <= 7; ++press) {
        cycleGridMode(grid);
        // A grid starts in mode 1, so press p gives (1 + p) % 7: press 6 gives 0, which shows
        // nothing, and press 7 is back at 1.
        int mode = (1 + press) % 7;
        EXPECT_EQ(grid.displayMode, mode);
        const GridFlags& f = table[mode];
        EXPECT_EQ(grid.showPoints, f.points) << mode;
        EXPECT_EQ(grid.showRowLines, f.rows) << mode;
        EXPECT_EQ(grid.showColumnLines, f.columns) << mode;
        EXPECT_EQ(grid.showTriangles, f.triangles) << mode;
        EXPECT_EQ(grid.showQuads, f.quads) << mode;
    }
    EXPECT_EQ(grid.displayMode, 1);  // seven presses return to the start
}

TEST(DisplayModes, MeshGoesWireframeSurfaceNothingPoints) {
    MeshLayer mesh;
    struct Expect { int mode; bool points, wireframe, surface; };
    const Expect steps[] = {{2, false, true, false}, {3, false, false, true},
                            {0, false, false, false}, {1, true, false, false},
                            {2, false, true, false}};
    for (const Expect& e : steps) {
        // Starting from mode 1, the mesh steps through 2, 3, 0 and 1 (wireframe, surface, nothing,
        // points) and then repeats.
        cycleMeshMode(mesh);
        EXPECT_EQ(mesh.displayMode, e.mode);
        EXPECT_EQ(mesh.showPoints, e.points);
        EXPECT_EQ(mesh.showWireframe, e.wireframe);
        EXPECT_EQ(mesh.showSurface, e.surface);
    }
}

TEST(DisplayModes, VectorLayersByContent) {
    VectorLayer points;
    points.hasPoints = true;
    for (int press = 0; press < 4; ++press) {
        cycleVectorMode(points);
        EXPECT_TRUE(points.showPoints);  // a point layer always keeps its points
        EXPECT_FALSE(points.showLines);
    }

    // Lines step through 2, 0 and 1 and back to 2, showing lines, nothing and points in turn.
    VectorLayer lines;  // reader has set hasLines and showLines
    lines.hasLines = true;
    lines.showLines = true;
    struct Expect { int mode; bool points, lines; };
    const Expect steps[] = {{2, false, true}, {0, false, false}, {1, true, false}, {2, false, true}};
    for (const Expect& e : steps) {
        cycleVectorMode(lines);
        EXPECT_EQ(lines.displayMode, e.mode);
        EXPECT_EQ(lines.showPoints, e.points);
        EXPECT_EQ(lines.showLines, e.lines);
    }

    VectorLayer polygons;  // neither: only the number moves
    cycleVectorMode(polygons);
    cycleVectorMode(polygons);
    // Two presses move the number from 1 to 3, and showPoints keeps its default of true.
    EXPECT_EQ(polygons.displayMode, 3);
    EXPECT_TRUE(polygons.showPoints);
}

TEST(ActiveLayer, CyclesGridsMeshesVectorsSkippingEmptyKinds) {
    struct Case {
        ActiveLayer from;
        int grids, meshes, vectors;
        ActiveLayer to;
    };
    // From is a kind and index pair, with kinds counted 0, 1, 2 for grids, meshes and vectors. The
    // next layer is the next index of the same kind, then the first layer of the next kind that
    // has any, wrapping back to grids. A single layer stays put, and with no layers (-1, -1)
    // stays.
    const Case cases[] = {
        {{0, 0}, 2, 1, 1, {0, 1}}, {{0, 1}, 2, 1, 1, {1, 0}}, {{1, 0}, 2, 1, 1, {2, 0}},
        {{2, 0}, 2, 1, 1, {0, 0}}, {{0, 0}, 1, 0, 0, {0, 0}}, {{0, 0}, 1, 0, 3, {2, 0}},
        {{2, 2}, 1, 0, 3, {0, 0}}, {{1, 0}, 0, 2, 0, {1, 1}}, {{1, 1}, 0, 2, 0, {1, 0}},
        {{1, 0}, 1, 1, 0, {0, 0}}, {{2, 0}, 0, 1, 1, {1, 0}}, {{2, 0}, 0, 0, 1, {2, 0}},
        {{-1, -1}, 0, 0, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        ActiveLayer next = nextActiveLayer(c.from, c.grids, c.meshes, c.vectors);
        EXPECT_EQ(next.kind, c.to.kind) << c.from.kind << "," << c.from.index;
        EXPECT_EQ(next.index, c.to.index) << c.from.kind << "," << c.from.index;
    }
}

TEST(LookVector, FollowsHeadingClockwiseFromNorthAndPitch) {
    struct Case { double heading, pitch; float x, y, z; };
    // The vector has length 100. For heading 45 and pitch -30, z is 100 * sin(-30) = -50, and the
    // horizontal 86.6 splits evenly into x and y of 61.24 each.
    const Case cases[] = {
        {0, 0, 0, 100, 0},    {90, 0, 100, 0, 0},         {180, 0, 0, -100, 0},
        {-90, 0, -100, 0, 0}, {0, 90, 0, 0, 100},         {45, -30, 61.2372f, 61.2372f, -50},
    };
    for (const Case& c : cases) {
        float v[3];
        computeLookVector(c.heading, c.pitch, v);
        EXPECT_NEAR(v[0], c.x, 1e-3) << c.heading << " " << c.pitch;
        EXPECT_NEAR(v[1], c.y, 1e-3) << c.heading << " " << c.pitch;
        EXPECT_NEAR(v[2], c.z, 1e-3) << c.heading << " " << c.pitch;
    }
}

class CameraState : public testing::Test {
protected:
    void SetUp() override { resetSceneState(); }
    void TearDown() override { resetSceneState(); }
};

TEST_F(CameraState, ArrowKeysMoveAlongTheLastLookVector) {
    // The step is 11.25. With a heading of 0 the look vector points along +y, so up moves +y,
    // right moves +x, and down and left undo both moves.
    moveStep = 5 * 1.5 * 1.5;
    computeLookVector(0, 0, lookVector);
    moveCamera(GLUT_KEY_UP);
    EXPECT_NEAR(cameraY, 11.25, 1e-9);
    moveCamera(GLUT_KEY_RIGHT);
    EXPECT_NEAR(cameraX, 11.25, 1e-9);
    moveCamera(GLUT_KEY_DOWN);
    moveCamera(GLUT_KEY_LEFT);
    EXPECT_NEAR(cameraX, 0, 1e-9);
    EXPECT_NEAR(cameraY, 0, 1e-9);
    EXPECT_EQ(cameraZ, 0);
}

TEST_F(CameraState, RecentreOnlyBeyondAQuarterOfTheWindowAndOnlyGridsUnderTheCamera) {
    sceneOriginX = 1000;
    sceneOriginY = 2000;
    tileSize = 100;
    // The window side is tileSize * baseCellSize = 200 and the threshold is a quarter of it, 50.
    // The tile centre is at the scene origin, so the distance is that of (cameraX, cameraY).
    baseCellSize = 2;  // window side 200, threshold 50
    tileCentreX = 1000;
    tileCentreY = 2000;
    gridLayers.push_back(makeGrid(100, 100, 1000, 2000, 2, -9999, {}));  // covers 1000..1200
    gridLayers.push_back(makeGrid(10, 10, 5000, 5000, 2, -9999, {}));    // far away

    cameraX = 30;
    // A 30 by 40 offset is exactly 50 away, which is not beyond the threshold.
    cameraY = 40;  // distance exactly 50: not beyond
    EXPECT_FALSE(planRecentre().rebuild);

    cameraX = 30.01;
    RecentrePlan plan = planRecentre();
    ASSERT_TRUE(plan.rebuild);
    EXPECT_EQ(plan.grids, std::vector<size_t>{0});
    EXPECT_DOUBLE_EQ(plan.side, 200);
    // The new window is centred on the camera's scene position, so x0 = 1000 + 30.01 - 200 / 2.
    EXPECT_DOUBLE_EQ(plan.x0, 1030.01 - 100);
    EXPECT_DOUBLE_EQ(plan.y0, 2040 - 100);

    cameraX = -500;  // outside every grid: nothing but vector fields to rebuild
    plan = planRecentre();
    EXPECT_TRUE(plan.rebuild);
    EXPECT_TRUE(plan.grids.empty());

    // Without grids the threshold is 0: any distance rebuilds the vector fields.
    baseCellSize = 0;
    cameraX = 0.001;
    cameraY = 0;
    EXPECT_TRUE(planRecentre().rebuild);
    cameraX = 0;
    EXPECT_FALSE(planRecentre().rebuild);
}

// With files 0 to 2 present, 3 is the first free number, and the counter is left one past the
// number returned.
TEST(ScreenshotPath, FirstFreeNumberAndCounterOnePast) {
    TempDir dir;
    for (int n = 0; n < 3; ++n) writeTextFile(dir.file("screenshot_" + std::to_string(n) + ".png"), "x");
    int counter = 0;
    EXPECT_EQ(nextScreenshotPath(dir.path, counter), dir.file("screenshot_3.png"));
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(nextScreenshotPath(dir.path, counter), dir.file("screenshot_4.png"));
    EXPECT_EQ(counter, 5);
}
