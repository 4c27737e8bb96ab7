/*
 * Tests seriesTimes, which gives each raster file of a series a time in seconds, taken either from
 * a number matched in its name and scaled by unitSeconds, or from a time file of name and time
 * pairs. Each test fills a SeriesTimeRule, calls seriesTimes on the shared three-name series and
 * checks the SeriesTimes it fills: the calendar flag, originEpoch and one entry in seconds per
 * file in series order. The failure cases compare exact message text, so any change to the wording
 * of a message must be made here as well.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/series_time.h"
#include "tests/support/test_support.h"
#include "tests/support/utc_seconds.h"

namespace {

// Each name holds two numbers, a depth index and a time, so the pattern tests can show which one
// is taken; the order here is the order of times.seconds.
const std::vector<std::string> series = {"flood_depth_1_Time_0.tif", "flood_depth_2_Time_90.tif",
                                         "flood_depth_3_Time_1500.tif"};

}  // namespace

TEST(SeriesTime, FromTheNumberInEachName) {
    const double start = utcSeconds(2026, 3, 1, 0, 0, 0);
    // Each case is a unit and whether a start is given; calendar and originEpoch follow startGiven
    // alone, and the unit only scales the seconds.
    const struct {
        double unit;
        bool startGiven;
    } cases[] = {{1, false}, {60, false}, {3600, true}, {86400, true}};
    for (const auto& c : cases) {
        SeriesTimeRule rule;
        rule.namePattern = "Time_(\\d+)";
        rule.unitSeconds = c.unit;
        rule.startGiven = c.startGiven;
        rule.startEpoch = start;
        SeriesTimes times;
        std::string error;
        ASSERT_TRUE(seriesTimes(rule, series, times, error)) << error;
        EXPECT_EQ(times.calendar, c.startGiven);
        EXPECT_EQ(times.originEpoch, c.startGiven ? start : 0);
        // The first group, not the depth number before it, is the time.
        EXPECT_EQ(times.seconds, (std::vector<double>{0, 90 * c.unit, 1500 * c.unit})) << c.unit;
        // fileTime takes a zero-based index, so 2 is the third name, whose time is 1500 units,
        // 5,400,000 seconds when the unit is an hour.
        EXPECT_EQ(fileTime(times, 2), 1500 * c.unit);
    }
}

TEST(SeriesTime, NamesThePatternCannotTime) {
    const struct {
        const char* pattern;
        // An empty error means the call must succeed; a failure message starts with the first file
        // name that could not be timed.
        const char* error;
    } cases[] = {
        {"Step_(\\d+)", "flood_depth_1_Time_0.tif: the time pattern 'Step_(\\d+)' does not match the name"},
        {"\\d+(?=\\.tif)", ""},  // no group: the whole match is the number
        {"depth_\\d+_(\\w+)", "flood_depth_1_Time_0.tif: 'Time_0' matched by the time pattern is no number"},
    };
    for (const auto& c : cases) {
        SeriesTimeRule rule;
        rule.namePattern = c.pattern;
        SeriesTimes times;
        std::string error;
        // Success is expected exactly when the case's error is empty, so on success the error must
        // also be left empty.
        EXPECT_EQ(seriesTimes(rule, series, times, error), *c.error == '\0') << c.pattern;
        EXPECT_EQ(error, c.error);
    }
}

// Times in the file may come in any order and are stored in series order; names in the file that
// are not in the series, such as extra.tif, are passed over.
TEST(SeriesTime, FromATimeFile) {
    TempDir dir;
    const double start = utcSeconds(2026, 3, 1, 0, 0, 0);
    const struct {
        const char* text;
        bool startGiven;
        bool calendar;
        double origin;
        std::vector<double> seconds;
    } cases[] = {
        // ISO times alone count from the earliest; names may hold spaces; CRLF and comments.
        {"# gauge times\r\nflood_depth_3_Time_1500.tif 2026-03-01T01:00Z\r\n"
         "flood_depth_1_Time_0.tif\t2026-03-01T00:30 # first\r\n\r\n"
         "flood_depth_2_Time_90.tif   2026-03-01T00:40:30\r\nextra.tif 2020-01-01\r\n",
         false, true, start + 1800, {0, 630, 1800}},
        {"flood_depth_1_Time_0.tif 0\nflood_depth_2_Time_90.tif 5.5\nflood_depth_3_Time_1500.tif 7200\n", false,
         false, 0, {0, 5.5, 7200}},
        {"flood_depth_1_Time_0.tif 0\nflood_depth_2_Time_90.tif 2026-03-01T00:10\nflood_depth_3_Time_1500.tif 60\n",
         true, true, start, {0, 600, 60}},
        // A UTF-8 byte-order mark before the first name, as some editors write it.
        {"\xEF\xBB\xBF" "flood_depth_1_Time_0.tif 0\nflood_depth_2_Time_90.tif 30\nflood_depth_3_Time_1500.tif 90\n",
         false, false, 0, {0, 30, 90}},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file before it is read again.
        writeTextFile(dir.file("times.txt"), c.text);
        SeriesTimeRule rule;
        rule.timeFile = dir.file("times.txt");
        rule.startGiven = c.startGiven;
        rule.startEpoch = start;
        SeriesTimes times;
        std::string error;
        ASSERT_TRUE(seriesTimes(rule, series, times, error)) << error;
        EXPECT_EQ(times.calendar, c.calendar);
        // In the first case no start is given, so the origin is the earliest ISO time, 00:30. The
        // others are measured from it: 00:40:30 gives 630 and 01:00Z gives 1800. A time written
        // without a zone counts the same as one ending in Z.
        EXPECT_DOUBLE_EQ(times.originEpoch, c.origin);
        EXPECT_EQ(times.seconds, c.seconds);
    }
}

TEST(SeriesTime, TimeFileFaultsNameTheirLine) {
    TempDir dir;
    const std::string path = dir.file("times.txt");
    const std::string one = "flood_depth_1_Time_0.tif 0\n", two = "flood_depth_2_Time_90.tif 60\n",
                      three = "flood_depth_3_Time_1500.tif 120\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {one + "# no time\nflood_depth_2_Time_90.tif\n" + three,
         path + " line 3: 'flood_depth_2_Time_90.tif' is not a file name and a time"},
        {one + two + "flood_depth_3_Time_1500.tif 2026-02-30T00:00\n",
         path + " line 3: '2026-02-30T00:00' is neither an ISO 8601 time nor seconds"},
        {one + two + "flood_depth_3_Time_1500.tif 1h\n", path + " line 3: '1h' is neither"},
        {one + two + "\n" + one + three, path + " line 4: flood_depth_1_Time_0.tif is named again (first on line 1)"},
        {one + three, path + " names no time for flood_depth_2_Time_90.tif"},
        {one + "flood_depth_2_Time_90.tif 2026-03-01\n" + three,
         path + " line 2: ISO times and seconds mixed: give the start for the seconds"},
        {"", path + " names no time for flood_depth_1_Time_0.tif"},
    };
    for (const auto& c : cases) {
        writeTextFile(path, c.text);
        SeriesTimeRule rule;
        rule.timeFile = path;
        SeriesTimes times;
        std::string error;
        EXPECT_FALSE(seriesTimes(rule, series, times, error)) << c.text;
        // Only the start of the message is compared (rfind at 0), so "'1h' is neither" matches the
        // full message. A name given no time at all is reported without a line number.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
    // A time file that cannot be opened gives its own message, which is compared in full.
    SeriesTimeRule missing;
    missing.timeFile = dir.file("absent.txt");
    SeriesTimes times;
    std::string error;
    EXPECT_FALSE(seriesTimes(missing, series, times, error));
    EXPECT_EQ(error, "time file " + missing.timeFile + " cannot be read");
}
