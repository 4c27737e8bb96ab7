// Time units as NetCDF files write them: the unit word and the origin after
// "since" (the dates themselves: model_iso_time_test).
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "readers/time_units.h"
#include "tests/support/utc_seconds.h"

namespace {

// One expected parse: seconds per unit, whether an origin follows "since", and that origin in UTC
// seconds from the epoch.
struct UnitsCase {
    const char* text;
    double secondsPerUnit;
    bool hasOrigin;
    double origin;
};

TEST(TimeUnits, UnitsAndOrigins) {
    // Unit words are matched without regard to case and may be shortened (min, hr, DAY). Spaces
    // may repeat and fields may be unpadded. An offset such as +01:00 is taken away, so 06:30
    // becomes 05:30 UTC. Origins before 1970 are negative.
    const UnitsCase cases[] = {
        {"seconds since 2026-03-01 00:00:00", 1, true, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"hours since 2026-03-01", 3600, true, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"Days since 1970-01-01T00:00:00Z", 86400, true, 0},
        {"minutes since 2026-03-01 06:30:00 +01:00", 60, true, utcSeconds(2026, 3, 1, 5, 30, 0)},
        {"min  since   1899-12-31 23:59", 60, true, utcSeconds(1899, 12, 31, 23, 59, 0)},
        {"DAY since 2026-3-1 0:0:0 UTC", 86400, true, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"seconds", 1, false, 0},
        {"hr", 3600, false, 0},
    };
    for (const UnitsCase& c : cases) {
        TimeUnits units;
        ASSERT_TRUE(parseTimeUnits(c.text, units)) << c.text;
        EXPECT_EQ(units.secondsPerUnit, c.secondsPerUnit) << c.text;
        EXPECT_EQ(units.hasOrigin, c.hasOrigin) << c.text;
        // Without an origin only the unit is checked.
        if (!c.hasOrigin) continue;
        EXPECT_DOUBLE_EQ(units.originSeconds, c.origin) << c.text;
        // The text names the same second, as the C library prints it.
        std::time_t whole = static_cast<std::time_t>(c.origin);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", std::gmtime(&whole));
        EXPECT_EQ(units.originText, expected) << c.text;
    }
}

TEST(TimeUnits, TextsThatAreNoUnitsAreRefused) {
    // Refused: empty text, an unknown unit word, a time that is no date, a word other than since,
    // month 13, and words after a valid time.
    for (const char* text : {"", "furlongs since 2000-01-01", "hours since yesterday", "hours after 2026-03-01",
                             "hours since 2026-13-01", "hours since 2026-03-01 00:00:00 and more"}) {
        TimeUnits units;
        EXPECT_FALSE(parseTimeUnits(text, units)) << text;
    }
}

}  // namespace
