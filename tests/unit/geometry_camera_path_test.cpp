#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/camera_path.h"

namespace {

CameraPath pathOf(std::vector<CameraKeyframe> frames) {
    CameraPath path;
    path.file = "test";
    path.keyframes = std::move(frames);
    return path;
}

double partOf(const CameraPose& pose, int p) {
    const double parts[] = {pose.x, pose.y, pose.z, pose.heading, pose.pitch};
    return parts[p];
}

// Paths with uneven key spacing, turns across north and a pitch that dips.
std::vector<CameraPath> samplePaths() {
    return {
        pathOf({{1, 0, 0, 100, 350, -45}, {4, 300, 50, 120, 20, -30}, {5, 320, 200, 90, 80, -60},
                {12, -40, 500, 400, 300, -10}}),
        pathOf({{0.5, 10, 10, 10, 0, 0}, {2, 10, 10, 10, 359, 10}, {2.25, 50, 0, 10, 2, -20},
                {30, 1e5, -1e5, 5000, 181, 30}}),
        pathOf({{3, 7, 8, 9, 90, -90}, {4, 8, 9, 10, 270, 90}}),
    };
}

TEST(CameraPath, KeyframesAreHitExactly) {
    for (const CameraPath& path : samplePaths())
        for (const CameraKeyframe& k : path.keyframes) {
            const CameraPose pose = cameraPoseAt(path, k.key);
            EXPECT_EQ(pose.x, k.x) << k.key;
            EXPECT_EQ(pose.y, k.y) << k.key;
            EXPECT_EQ(pose.z, k.z) << k.key;
            EXPECT_EQ(pose.heading, k.heading) << k.key;
            EXPECT_EQ(pose.pitch, k.pitch) << k.key;
        }
}

TEST(CameraPath, KeysOutsideThePathHoldItsEnds) {
    for (const CameraPath& path : samplePaths()) {
        const CameraKeyframe &first = path.keyframes.front(), &last = path.keyframes.back();
        for (double key : {first.key - 1, first.key - 1e9}) EXPECT_EQ(cameraPoseAt(path, key).x, first.x);
        for (double key : {last.key + 0.5, last.key + 1e9}) {
            EXPECT_EQ(cameraPoseAt(path, key).y, last.y);
            EXPECT_EQ(cameraPoseAt(path, key).heading, last.heading);
        }
    }
}

// Value and first derivative by key agree on both sides of every inner
// keyframe (angles compared along the shorter turn).
TEST(CameraPath, SmoothThroughInnerKeyframes) {
    for (const CameraPath& path : samplePaths()) {
        const std::vector<CameraKeyframe>& k = path.keyframes;
        for (size_t i = 1; i + 1 < k.size(); ++i) {
            const double e = 1e-5 * std::min(k[i].key - k[i - 1].key, k[i + 1].key - k[i].key);
            const CameraPose before2 = cameraPoseAt(path, k[i].key - 2 * e), before = cameraPoseAt(path, k[i].key - e);
            const CameraPose at = cameraPoseAt(path, k[i].key);
            const CameraPose after = cameraPoseAt(path, k[i].key + e), after2 = cameraPoseAt(path, k[i].key + 2 * e);
            for (int p = 0; p < 5; ++p) {
                auto diff = [p](const CameraPose& a, const CameraPose& b) {
                    return p == 3 ? shorterTurn(partOf(a, p), partOf(b, p)) : partOf(b, p) - partOf(a, p);
                };
                // One-sided second-order differences: their error is O(e^2).
                const double left = (3 * diff(before, at) - diff(before2, before)) / (2 * e);
                const double right = (3 * diff(at, after) - diff(after, after2)) / (2 * e);
                const double scale = std::max({1.0, std::fabs(left), std::fabs(right)});
                EXPECT_NEAR(left, right, 1e-3 * scale) << "key " << k[i].key << " part " << p;
                EXPECT_NEAR(diff(before, at), left * e, 1e-3 * scale * e) << "key " << k[i].key << " part " << p;
            }
        }
    }
}

// A camera moving at constant speed through unevenly keyed keyframes keeps
// that speed between them: the curve adds no wobble of its own.
TEST(CameraPath, StraightMotionAtConstantSpeedStaysSo) {
    const double keys[] = {1, 2.5, 3, 9, 10};
    std::vector<CameraKeyframe> frames;
    for (double key : keys) frames.push_back({key, 5 + 3 * key, -2 * key, 100, std::fmod(350 + 4 * key, 360.0), -40 + key});
    const CameraPath path = pathOf(frames);
    for (double key = 1; key <= 10; key += 0.125) {
        const CameraPose pose = cameraPoseAt(path, key);
        EXPECT_NEAR(pose.x, 5 + 3 * key, 1e-9) << key;
        EXPECT_NEAR(pose.y, -2 * key, 1e-9) << key;
        EXPECT_NEAR(pose.z, 100, 1e-9) << key;
        EXPECT_NEAR(shorterTurn(pose.heading, std::fmod(350 + 4 * key, 360.0)), 0, 1e-9) << key;
        EXPECT_NEAR(pose.pitch, -40 + key, 1e-9) << key;
    }
}

// Between two keyframes the heading turns the shorter way, through north when
// that is shorter, and stays in [0, 360).
TEST(CameraPath, HeadingTurnsTheShorterWay) {
    const struct Case {
        double from, to;
    } cases[] = {{359, 1}, {1, 359}, {10, 350}, {350, 10}, {170, 190}, {190, 170}, {0, 90}, {270, 0}};
    for (const Case& c : cases) {
        const CameraPath path = pathOf({{1, 0, 0, 0, c.from, 0}, {2, 0, 0, 0, c.to, 0}});
        const double turn = shorterTurn(c.from, c.to);
        EXPECT_LE(std::fabs(turn), 180);
        for (double t = 0; t <= 1; t += 0.0625) {
            const double heading = cameraPoseAt(path, 1 + t).heading;
            EXPECT_GE(heading, 0);
            EXPECT_LT(heading, 360);
            // Never off the short arc between the two.
            const double along = shorterTurn(c.from, heading);
            EXPECT_LE(std::fabs(along), std::fabs(turn) + 1e-9) << c.from << " -> " << c.to << " at " << t;
            EXPECT_GE(along * turn, -1e-9) << c.from << " -> " << c.to << " at " << t;
        }
    }
}

// The turn lies in (-180, 180]: an exact half turn, either way round and from
// any start, is +180, never -180.
TEST(CameraPath, AnExactHalfTurnIsPlus180) {
    const struct Case {
        double from, to, turn;
    } cases[] = {{180, 0, 180},  {0, 180, 180},   {90, 270, 180}, {270, 90, 180}, {359.5, 179.5, 180},
                 {-180, 0, 180}, {540, 0, 180},   {0, -180, 180}, {10, 190.5, -179.5}, {190.5, 10, 179.5}};
    for (const Case& c : cases) EXPECT_EQ(shorterTurn(c.from, c.to), c.turn) << c.from << " -> " << c.to;
}

}  // namespace
