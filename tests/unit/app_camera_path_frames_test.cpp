/*
 * Checks how pathFrame maps a frame number to a source file and key at perStep frames per file.
 * Without times the key is the 1-based step plus a fraction. With times it interpolates between
 * file times, uses the last interval past the final file, and gives the step for files beyond the
 * times. Frame names are 1-based and zero-padded.
 */
#include <vector>

#include <gtest/gtest.h>

#include "app/camera_path_play.h"

namespace {

TEST(CameraPathFrames, EachFrameHasItsFileAndKey) {
    const std::vector<double> times = {0, 600, 1800};
    const struct Case {
        long long frame;
        int perStep;
        const std::vector<double>* times;
        long long file;
        double key;
    } cases[] = {
        {0, 1, nullptr, 0, 1},       {5, 1, nullptr, 5, 6},     {0, 4, nullptr, 0, 1},
        {1, 4, nullptr, 0, 1.25},    {7, 4, nullptr, 1, 2.75},  {8, 4, nullptr, 2, 3},
        {0, 2, &times, 0, 0},        {1, 2, &times, 0, 300},    {3, 2, &times, 1, 1200},
        {4, 2, &times, 2, 1800},     {5, 2, &times, 2, 2400},   // after the last file: the interval before it
        {2, 1, &times, 2, 1800},     {6, 2, &times, 3, 4},      // no time for a file beyond them: its step
    };
    // Frame 7 at 4 per step is file 1 with key 1 + 7/4 = 2.75; frame 3 at 2 per step with times is
    // file 1, half way from 600 to 1800, key 1200.
    for (const Case& c : cases) {
        const PathFrame at = pathFrame(c.frame, c.perStep, c.times);
        EXPECT_EQ(at.file, c.file) << c.frame << " of " << c.perStep;
        EXPECT_DOUBLE_EQ(at.key, c.key) << c.frame << " of " << c.perStep;
    }
}

TEST(CameraPathFrames, FrameNamesSortInFrameOrder) {
    EXPECT_EQ(pathFrameName(0), "frame_000001.png");
    EXPECT_EQ(pathFrameName(41), "frame_000042.png");
    EXPECT_LT(pathFrameName(8), pathFrameName(9));
    EXPECT_LT(pathFrameName(99998), pathFrameName(99999));
}

}  // namespace
