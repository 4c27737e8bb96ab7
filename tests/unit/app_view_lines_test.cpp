// Key v's lines read back through the scene parser give the camera they came
// from.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/view_lines.h"
#include "scene/scene_lines.h"
#include "scene/scene_parser.h"

TEST(ViewLines, PastedIntoASceneTheyGiveTheSameCamera) {
    struct Case {
        const char* name;
        double x, y, z, heading, pitch;  // camera, x and y absolute
        double originX, originY;
    } cases[] = {
        {"map coordinates", 500030.123456789, 3999961.000000001, 74.33333333333333, 30.1, -45.25, 500000, 3999900},
        {"tiny and negative", -0.1, 1e-7, 1e-300, -359.99, 89.5, -5, 0},
        {"past a full turn", 12.5, 3.25, 100, 725.5, -440, 0, 0},
        {"z = 0 would mean the highest point", 10, 20, 0, 0, 0, 0, 0},
        {"x = -1 would mean no position", -1, 7, 5, 0, 0, -10, 0},
        {"y = -1 would mean no position", 7, -1, 5, 0, 0, 0, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.x = c.x - c.originX;
        camera.y = c.y - c.originY;
        camera.z = c.z;
        camera.heading = c.heading;
        camera.pitch = c.pitch;
        const std::string lines = viewSceneLines(camera, c.originX, c.originY);
        const SceneDescription scene = parseSceneLines(numberedSceneLinesOf(lines));
        EXPECT_TRUE(scene.ignored.empty()) << lines;
        ASSERT_TRUE(scene.start.given) << lines;
        EXPECT_NE(scene.start.x, -1);
        EXPECT_NE(scene.start.y, -1);
        EXPECT_NE(scene.start.z, 0);
        // The camera's absolute place exactly, or one step of a double aside
        // where the exact value reads as something else.
        const double x = camera.x + c.originX, y = camera.y + c.originY;
        EXPECT_LE(std::fabs(scene.start.x - x), std::fabs(std::nextafter(x, 0.0) - x));
        EXPECT_LE(std::fabs(scene.start.y - y), std::fabs(std::nextafter(y, 0.0) - y));
        EXPECT_LE(std::fabs(scene.start.z - c.z), 1e-300);
        EXPECT_EQ(scene.heading, std::fmod(c.heading, 360.0));
        EXPECT_EQ(scene.pitch, std::fmod(c.pitch, 360.0));
        EXPECT_TRUE(scene.anglesGiven);
    }
}
