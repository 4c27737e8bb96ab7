/*
 * Checks how parseSceneLines fills the scene's time rule from time_from_name and time_file lines.
 * Each case gives the expected pattern, time file, seconds per unit and whether a start was given.
 * The later accepted line replaces the whole rule, so time_file after time_from_name clears the
 * pattern, and the reverse clears the file. A refused line keeps the earlier rule and adds one
 * ignored message.
 */
#include <string>

#include <gtest/gtest.h>

#include "model/iso_time.h"
#include "scene/scene_parser.h"

TEST(SceneTimeLine, TheLastTimeLineSetsTheRule) {
    double start = 0;
    // The one start time the cases use, parsed once so startEpoch can be compared exactly.
    ASSERT_TRUE(parseIsoTime("2026-03-01T00:00", start));
    const struct {
        const char* text;
        const char* pattern;
        const char* file;
        double unit;
        bool startGiven;
        const char* ignored;  // "" when every line is used
    } cases[] = {
        {"time_from_name Time_(\\d+) min 2026-03-01T00:00\n", "Time_(\\d+)", "", 60, true, ""},
        {"time_from_name _(\\d+)\\.tif\n", "_(\\d+)\\.tif", "", 1, false, ""},
        {"time_from_name (\\d+) d\ntime_file times.txt 2026-03-01T00:00\n", "", "times.txt", 1, true, ""},
        {"time_file times.txt\ntime_from_name (\\d+) h\n", "(\\d+)", "", 3600, false, ""},
        {"time_from_name (\\d+) h\ntime_from_name (\\d+ week\n", "(\\d+)", "", 3600, false,
         "scene line 2: time_from_name: '(\\d+' is no regular expression: line ignored"},
        {"time_from_name (\\d+) weeks\n", "", "", 1, false,
         "scene line 1: time_from_name: 'weeks' is no unit (s, min, h, d) nor ISO 8601 start: line ignored"},
        {"time_file times.txt min\n", "", "", 1, false,
         "scene line 1: time_file: 'min' is no ISO 8601 start: line ignored"},
        {"time_file\n", "", "", 1, false, "scene line 1: time_file needs 1 values, the line has 0: line ignored"},
    };
    for (const auto& c : cases) {
        const SceneDescription scene = parseSceneLines(numberedSceneLinesOf(c.text));
        EXPECT_EQ(scene.timeRule.namePattern, c.pattern) << c.text;
        EXPECT_EQ(scene.timeRule.timeFile, c.file) << c.text;
        EXPECT_EQ(scene.timeRule.unitSeconds, c.unit) << c.text;
        EXPECT_EQ(scene.timeRule.startGiven, c.startGiven) << c.text;
        // startEpoch stays 0 when no start was given.
        EXPECT_EQ(scene.timeRule.startEpoch, c.startGiven ? start : 0.0) << c.text;
        EXPECT_EQ(scene.ignored, *c.ignored ? std::vector<std::string>{c.ignored} : std::vector<std::string>{})
            << c.text;
    }
}
