#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/light_direction.h"

namespace {

TEST(LightDirection, AzimuthClockwiseFromNorthAltitudeAboveHorizon) {
    const double h = std::sqrt(0.5);
    struct Case {
        double azimuth, altitude;
        double x, y, z;
    } cases[] = {
        {0, 0, 0, 1, 0},            // north, on the horizon
        {90, 0, 1, 0, 0},           // east
        {180, 0, 0, -1, 0},         // south
        {270, 0, -1, 0, 0},         // west
        {315, 45, -0.5, 0.5, h},    // gdaldem's default: north-west, half way up
        {45, 45, 0.5, 0.5, h},      // north-east
        {135, 30, std::sqrt(0.75) * h, -std::sqrt(0.75) * h, 0.5},
        {123, 90, 0, 0, 1},         // overhead: the azimuth no longer matters
        {-45, 45, -0.5, 0.5, h},    // negative azimuth = 315
        {675, 45, -0.5, 0.5, h},    // 675 = 315 + 360
        {1e6 * 360 + 90, 0, 1, 0, 0},
        {0, -30, 0, std::sqrt(0.75), -0.5},  // below the horizon: lit from below
        {std::nan(""), 10, -0.5, 0.5, h},
        {90, std::numeric_limits<double>::infinity(), -0.5, 0.5, h},
    };
    for (const Case& c : cases) {
        Vector3 v = lightDirection(c.azimuth, c.altitude);
        EXPECT_NEAR(v.x, c.x, 1e-9) << c.azimuth << " " << c.altitude;
        EXPECT_NEAR(v.y, c.y, 1e-9) << c.azimuth << " " << c.altitude;
        EXPECT_NEAR(v.z, c.z, 1e-9) << c.azimuth << " " << c.altitude;
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1, 1e-12);
    }
}

}  // namespace
