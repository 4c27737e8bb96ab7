/*
 * Checks the viewer's key-driven state changes without drawing anything. It covers the o-key
 * display-mode cycles of grid, mesh and vector layers, and the setters that jump straight to a
 * mode. It also covers the active-layer cycle across layer kinds, the look vector, arrow-key
 * camera moves, the plan that decides when built geometry must follow the camera, and screenshot
 * numbering. Each test fills plain layer, camera or context values, calls one function and
 * compares fields with hand-worked tables, so the tables spell out each cycle.
 */
#include <cmath>

#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/context.h"
#include "render/frame.h"
#include "app/navigation.h"
#include "app/recentre.h"
#include "tests/support/test_support.h"

// One row of expected switches for a grid mode; the table below is indexed by the mode number.
struct GridFlags {
    bool points, rows, columns, triangles, quads;
};

TEST(DisplayModes, GridCyclesThroughSevenModes) {
    // Mode 0 shows nothing, 1 points, 2 row lines, 3 column lines, 4 rows and columns, 5
    // triangles, 6 quads.
    const GridFlags table[7] = {
        {false, false, false, false, false}, {true, false, false, false, false},
        {false, true, false, false, false},  {false, false, true, false, false},
        {false, true, true, false, false},   {false, false, false, true, false},
        {false, false, false, false, true},
    };
    GridLayer grid;  // starts in mode 1
    for (int press = 1; press <= 7; ++press) {
        cycleGridMode(grid);
        // The grid starts in mode 1, so press 1 gives 2, press 5 gives 6, press 6 wraps to 0 and
        // press 7 is back at 1.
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

// The first press lands on 2, so a fresh mesh is in mode 1; the cycle runs 1, 2, 3, 0, each of
// modes 1 to 3 turning on exactly one of points, wireframe and surface, and 0 none.
TEST(DisplayModes, MeshGoesWireframeSurfaceNothingPoints) {
    MeshLayer mesh;
    struct Expect { int mode; bool points, wireframe, surface; };
    const Expect steps[] = {{2, false, true, false}, {3, false, false, true},
                            {0, false, false, false}, {1, true, false, false},
                            {2, false, true, false}};
    for (const Expect& e : steps) {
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
    // With only points, every press leaves the points on and the lines off, whatever the mode
    // number does.
    for (int press = 0; press < 4; ++press) {
        cycleVectorMode(points);
        EXPECT_TRUE(points.showPoints);  // a point layer always keeps its points
        EXPECT_FALSE(points.showLines);
    }

    VectorLayer lines;  // reader has set hasLines and showLines
    lines.hasLines = true;
    lines.showLines = true;
    struct Expect { int mode; bool points, lines; };
    // From mode 1, presses give 2 (lines), 0 (nothing), 1 (points) and 2 again: a line layer never
    // reaches mode 3.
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
    // Two presses from the start reach 3, a mode the line layer skips; showPoints is left true.
    EXPECT_EQ(polygons.displayMode, 3);
    EXPECT_TRUE(polygons.showPoints);
}

// The scene's "mode n" gives what n presses of o give from mode 0.
TEST(DisplayModes, StartModeEqualsPressesFromModeZero) {
    for (int mode = 0; mode <= 6; ++mode) {
        GridLayer pressed;
        // A fresh grid is in mode 1, so it is first set to 0 to count presses from there.
        setGridMode(pressed, 0);
        for (int k = 0; k < mode; ++k) cycleGridMode(pressed);
        GridLayer set;
        setGridMode(set, mode);
        EXPECT_EQ(set.displayMode, mode);
        EXPECT_EQ(std::vector<bool>({set.showPoints, set.showRowLines, set.showColumnLines, set.showTriangles,
                                     set.showQuads}),
                  std::vector<bool>({pressed.showPoints, pressed.showRowLines, pressed.showColumnLines,
                                     pressed.showTriangles, pressed.showQuads}))
            << mode;
    }
    MeshLayer mesh;
    setMeshMode(mesh, 3);
    EXPECT_TRUE(mesh.showSurface && !mesh.showWireframe && !mesh.showPoints);
    VectorLayer lines;
    lines.hasLines = true;
    setVectorMode(lines, 0);
    EXPECT_FALSE(lines.showPoints || lines.showLines);
    setVectorMode(lines, 2);
    EXPECT_TRUE(lines.showLines && !lines.showPoints);
}

TEST(ActiveLayer, CyclesGridsMeshesVectorsSkippingEmptyKinds) {
    struct Case {
        ActiveLayer from;
        int grids, meshes, vectors;
        ActiveLayer to;
    };
    // Kind 0 is grids, 1 meshes, 2 vectors, with a count for each. The index steps within a kind,
    // then moves on to the next kind that has layers, wrapping to the first. With 1 grid, 0 meshes
    // and 3 vectors, (0, 0) goes to (2, 0), and the last vector (2, 2) goes back to (0, 0). With
    // no layers at all, (-1, -1) stays.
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
    // The vector has length 100: heading 0 looks along +y, 90 along +x, and pitch 90 straight up.
    // For 45 and -30 the horizontal part is 100 cos 30 = 86.60, split evenly as 61.2372 on x and
    // y, and z is 100 sin(-30) = -50.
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

TEST(CameraMoves, ArrowKeysMoveAlongTheViewDirection) {
    Camera camera;
    // That is 11.25 per move: at heading 0, forward adds it to y and right adds it to x, and the
    // opposite moves take it back.
    camera.moveStep = 5 * 1.5 * 1.5;
    moveCamera(camera, CameraMove::forward);
    EXPECT_NEAR(camera.y, 11.25, 1e-9);
    moveCamera(camera, CameraMove::right);
    EXPECT_NEAR(camera.x, 11.25, 1e-9);
    moveCamera(camera, CameraMove::backward);
    moveCamera(camera, CameraMove::left);
    EXPECT_NEAR(camera.x, 0, 1e-9);
    EXPECT_NEAR(camera.y, 0, 1e-9);
    EXPECT_EQ(camera.z, 0);

    // Pitched down 30 degrees, heading east: forward also sinks.
    camera.heading = 90;
    // Forward follows the full look vector: 10 cos 30 = 8.66 east and 10 sin(-30) = -5 down.
    camera.pitch = -30;
    camera.moveStep = 10;
    moveCamera(camera, CameraMove::forward);
    EXPECT_NEAR(camera.x, 10 * std::cos(M_PI / 6), 1e-4);
    EXPECT_NEAR(camera.z, -5, 1e-4);
}

TEST(Recentre, OnlyBeyondAQuarterOfTheWindowAndOnlyGridsUnderTheCamera) {
    ViewerContext ctx;
    ctx.sceneOriginX = 1000;
    ctx.sceneOriginY = 2000;
    ctx.window.tileSize = 100;
    ctx.window.baseCellSize = 2;  // window side 200, threshold 50
    ctx.window.centreX = 1000;
    ctx.window.centreY = 2000;
    ctx.layers.grids.push_back(makeGrid(100, 100, 1000, 2000, 2, -9999, {}));  // covers 1000..1200
    ctx.layers.grids.push_back(makeGrid(10, 10, 5000, 5000, 2, -9999, {}));    // far away

    // Camera coordinates count from the scene origin, which here is also the window centre; a
    // rebuild needs the distance to be strictly greater than the threshold.
    ctx.camera.x = 30;
    ctx.camera.y = 40;  // distance exactly 50: not beyond
    EXPECT_FALSE(planRecentre(ctx).rebuild);

    ctx.camera.x = 30.01;
    // The new square of side 200 is centred on the camera's map position (1030.01, 2040) and
    // reaches half a side west and south; only grid 0 contains that point.
    RecentrePlan plan = planRecentre(ctx);
    ASSERT_TRUE(plan.rebuild);
    EXPECT_EQ(plan.grids, std::vector<size_t>{0});
    EXPECT_DOUBLE_EQ(plan.square.side, 200);
    EXPECT_DOUBLE_EQ(plan.square.x0, 1030.01 - 100);
    EXPECT_DOUBLE_EQ(plan.square.y0, 2040 - 100);

    ctx.camera.x = -500;  // outside every grid: nothing but vector fields to rebuild
    plan = planRecentre(ctx);
    EXPECT_TRUE(plan.rebuild);
    EXPECT_TRUE(plan.grids.empty());

    // Without grids the threshold is 0: any distance rebuilds the vector fields.
    ctx.window.baseCellSize = 0;
    ctx.camera.x = 0.001;
    ctx.camera.y = 0;
    EXPECT_TRUE(planRecentre(ctx).rebuild);
    // At the centre itself the distance is 0, which is not beyond a threshold of 0.
    ctx.camera.x = 0;
    EXPECT_FALSE(planRecentre(ctx).rebuild);
}

TEST(ScreenshotPath, FirstFreeNumberAndCounterOnePast) {
    TempDir dir;
    for (int n = 0; n < 3; ++n) writeTextFile(dir.file("screenshot_" + std::to_string(n) + ".png"), "x");
    int counter = 0;
    // Names 0 to 2 are taken, so 3 is returned and the counter is left one past it, where the next
    // search starts.
    EXPECT_EQ(nextScreenshotPath(dir.path, counter), dir.file("screenshot_3.png"));
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(nextScreenshotPath(dir.path, counter), dir.file("screenshot_4.png"));
    EXPECT_EQ(counter, 5);
    // A file nobody may read still takes its name.
    writeTextFile(dir.file("screenshot_5.png"), "x");
    // The counter already stands at 5, so the search starts there, meets the unreadable file and
    // moves on to 6.
    chmod(dir.file("screenshot_5.png").c_str(), 0);
    EXPECT_EQ(nextScreenshotPath(dir.path, counter), dir.file("screenshot_6.png"));
}
