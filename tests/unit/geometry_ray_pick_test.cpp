// Picking: which grid cell or mesh triangle a ray from the eye meets first.
#include <cmath>

#include <gtest/gtest.h>

#include "geometry/ray_pick.h"
#include "tests/support/test_support.h"

namespace {

Ray straightDown(double x, double y) {
    Ray ray;
    ray.ox = x;
    ray.oy = y;
    ray.oz = 100;
    ray.dz = -1;
    return ray;
}

// 4 x 3 cells of 2 map units, south-west centre at (11, 21); one no-data cell.
GridLayer smallGrid() {
    return makeGrid(4, 3, 11, 21, 2, -9999,
                    {1, 2, 3, 4,  //
                     5, -9999, 7, 8,  //
                     9, 10, 11, 12});
}

}  // namespace

TEST(RayPick, PointsUpToHalfACellFromACentreGiveThatCell) {
    const GridLayer grid = smallGrid();
    struct Case {
        double dx, dy;
    } offsets[] = {{0, 0}, {0.49, 0}, {-0.49, 0}, {0, 0.49}, {0, -0.49}, {0.49, -0.49}, {-0.49, 0.49}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (row == 1 && column == 1) continue;
            for (const Case& c : offsets) {
                const double x = 11 + column * 2 + c.dx * 2, y = 21 + row * 2 + c.dy * 2;
                SurfaceHit hit = pickGridCell(straightDown(x, y), grid, 0, 4, 0, 3, 0, 0);
                ASSERT_TRUE(hit.hit) << x << " " << y;
                EXPECT_EQ(hit.column, column) << x << " " << y;
                EXPECT_EQ(hit.row, row) << x << " " << y;
                EXPECT_DOUBLE_EQ(hit.z, grid.values[row * 4 + column]);
                EXPECT_DOUBLE_EQ(hit.x, x);
            }
        }
    }
}

TEST(RayPick, NoDataCellsOutsideTheGridAndOutsideTheWindowAreNotHit) {
    const GridLayer grid = smallGrid();
    EXPECT_FALSE(pickGridCell(straightDown(13, 23), grid, 0, 4, 0, 3, 0, 0).hit);    // the no-data cell
    EXPECT_FALSE(pickGridCell(straightDown(9.9, 21), grid, 0, 4, 0, 3, 0, 0).hit);   // west of the grid
    EXPECT_FALSE(pickGridCell(straightDown(11, 26.1), grid, 0, 4, 0, 3, 0, 0).hit);  // north of it
    EXPECT_FALSE(pickGridCell(straightDown(17, 21), grid, 0, 3, 0, 3, 0, 0).hit);    // column 3 not in the window
    Ray up = straightDown(11, 21);
    up.dz = 1;  // looking away from the surface
    EXPECT_FALSE(pickGridCell(up, grid, 0, 4, 0, 3, 0, 0).hit);
    // The origin is subtracted from the grid's placement.
    SurfaceHit shifted = pickGridCell(straightDown(1, 1), grid, 0, 4, 0, 3, 10, 20);
    EXPECT_TRUE(shifted.hit);
    EXPECT_EQ(shifted.column, 0);
    EXPECT_EQ(shifted.row, 0);
}

TEST(RayPick, ASlantingRayStopsAtTheFirstColumnItMeets) {
    // One row: low, low, a tall column, low. A ray from the west, falling
    // gently, passes over the low cells and meets the tall one's side.
    GridLayer grid = makeGrid(4, 1, 0.5, 0.5, 1, -9999, {0, 0, 10, 0});
    Ray ray;
    ray.ox = -1;
    ray.oy = 0.5;
    ray.oz = 5;
    ray.dx = 1;
    ray.dz = -0.1;
    SurfaceHit hit = pickGridCell(ray, grid, 0, 4, 0, 1, 0, 0);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.column, 2);
    EXPECT_NEAR(hit.x, 2.0, 1e-12);  // on the west side of the column
    EXPECT_NEAR(hit.z, 5 - 0.1 * 3, 1e-12);
    // Steeper: it reaches the top of cell 1 first.
    ray.dz = -2;
    hit = pickGridCell(ray, grid, 0, 4, 0, 1, 0, 0);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.column, 1);
    EXPECT_NEAR(hit.z, 0, 1e-12);
    EXPECT_NEAR(hit.x, 1.5, 1e-12);
}

TEST(RayPick, PixelRaysFollowTheViewersProjection) {
    // The centre of an odd window looks along heading and pitch.
    Ray centre = pixelRay(0, 0, 0, 90, -30, 101, 101, 50, 50);
    const double length = std::sqrt(centre.dx * centre.dx + centre.dy * centre.dy + centre.dz * centre.dz);
    EXPECT_NEAR(centre.dx / length, std::cos(30 * M_PI / 180), 1e-12);  // heading 90: east
    EXPECT_NEAR(centre.dy / length, 0, 1e-12);
    EXPECT_NEAR(centre.dz / length, -0.5, 1e-12);
    // Edge pixels: 30 degrees up or down (less half a pixel), and the aspect
    // widens the horizontal angle; x grows to the right, y to the bottom.
    Ray top = pixelRay(0, 0, 0, 0, 0, 200, 100, 100, 0);
    EXPECT_NEAR(std::atan2(top.dz, top.dy), std::atan(std::tan(M_PI / 6) * 0.99), 1e-12);
    EXPECT_NEAR(top.dx / top.dy, std::tan(M_PI / 6) * 2 * 0.005, 1e-12);
    Ray right = pixelRay(0, 0, 0, 0, 0, 200, 100, 199, 50);
    EXPECT_NEAR(right.dx / right.dy, std::tan(M_PI / 6) * 2 * (1 - 1.0 / 200), 1e-12);
    EXPECT_NEAR(right.dz / right.dy, -std::tan(M_PI / 6) * 0.01, 1e-12);
    // Straight down the heading still gives a sideways axis.
    Ray down = pixelRay(0, 0, 10, 0, -90, 100, 100, 99, 50);
    EXPECT_TRUE(std::isfinite(down.dx) && down.dx > 0);
}

TEST(RayPick, MeshTrianglesAreHitInsideOnlyAndBadCornersSkipped) {
    MeshLayer mesh;
    mesh.nodes = {{0, 0, 1, 0}, {10, 0, 3, 0}, {0, 10, 5, 0}, {10, 10, 9, 0}};
    mesh.triangles = {{{0, 1, 2}}, {{1, 3, 7}}};  // the second names a node that is not there
    SurfaceHit hit = pickMeshTriangle(straightDown(2, 3), mesh, 0, 0);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.z, 1 + 0.2 * 2 + 0.4 * 3, 1e-12);  // the plane z = 1 + 0.2 x + 0.4 y
    EXPECT_FALSE(pickMeshTriangle(straightDown(8, 8), mesh, 0, 0).hit);  // only in the bad triangle
    EXPECT_FALSE(pickMeshTriangle(straightDown(-1, 3), mesh, 0, 0).hit);
    // The origin is subtracted from the nodes: (3, 5) relative to (-1, -2) is (2, 3).
    SurfaceHit shifted = pickMeshTriangle(straightDown(3, 5), mesh, -1, -2);
    ASSERT_TRUE(shifted.hit);
    EXPECT_NEAR(shifted.z, hit.z, 1e-12);
}
