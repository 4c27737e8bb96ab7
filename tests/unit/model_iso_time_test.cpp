// Dates and times in UTC: the ISO form users type and the loose form of
// NetCDF time units, read by one parser, and the texts instants are shown as.
#include <cmath>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "model/calendar_days.h"
#include "model/iso_time.h"
#include "tests/support/utc_seconds.h"

namespace {

// Short names for the two parser forms used in the case tables below.
constexpr DateTimeForm iso = DateTimeForm::Iso;
constexpr DateTimeForm units = DateTimeForm::Udunits;

// Each expected value comes from utcSeconds, not from the parser. Zone offsets are subtracted to
// reach UTC: "02:00+02:00" gives 00:00 and "00:00:00-0130" gives 01:30. The units form also
// accepts these: a space before the zone, single-digit fields, a trailing "UTC", seconds past 59
// that carry over ("00:00:3600" gives 01:00), a bare hour zone ("-05" gives 05:00 UTC), and years
// before 1900 or below 1.
TEST(IsoTime, DatesReadAsUtcInstants) {
    const struct {
        const char* text;
        DateTimeForm form;
        double expected;
    } cases[] = {
        {"2026-03-01T00:00", iso, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"2026-03-01", iso, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"2024-02-29T23:59:59Z", iso, utcSeconds(2024, 2, 29, 23, 59, 59)},
        {"1969-12-31 18:30", iso, utcSeconds(1969, 12, 31, 18, 30, 0)},
        {"2026-03-01T02:00+02:00", iso, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"2026-03-01T00:00:00-0130", iso, utcSeconds(2026, 3, 1, 1, 30, 0)},
        {"2000-01-01T00:00:07.25Z", iso, utcSeconds(2000, 1, 1, 0, 0, 7.25)},
        {"2000-01-01T00:00:07,5", iso, utcSeconds(2000, 1, 1, 0, 0, 7.5)},
        {"2026-03-01 00:00:00", units, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"2026-03-01", units, utcSeconds(2026, 3, 1, 0, 0, 0)},
        {"1970-01-01T00:00:00Z", units, 0},
        {"2026-03-01 06:30:00 +01:00", units, utcSeconds(2026, 3, 1, 5, 30, 0)},
        {"2000-02-29 12:00:00.5", units, utcSeconds(2000, 2, 29, 12, 0, 0.5)},
        {"1899-12-31 23:59", units, utcSeconds(1899, 12, 31, 23, 59, 0)},
        {"  2026-3-1 6:5:0.0 UTC", units, utcSeconds(2026, 3, 1, 6, 5, 0)},
        {"2026-03-01 00:00:3600", units, utcSeconds(2026, 3, 1, 1, 0, 0)},
        {"2026-03-01 -05", units, utcSeconds(2026, 3, 1, 5, 0, 0)},
        {"1-1-1 0:0:0", units, -62135596800.0},
        {"-1-01-01", units, -62198755200.0},
    };
    for (const auto& c : cases) {
        // Starting from -1 catches a parser that returns true without writing, since no expected
        // value is -1.
        double seconds = -1;
        EXPECT_TRUE(parseDateTime(c.text, c.form, seconds)) << c.text;
        EXPECT_DOUBLE_EQ(seconds, c.expected) << c.text;
    }
}

// ISO input is refused for an impossible date (29 February of a year that is not a leap year,
// month 13, hour 24), for missing minutes, single-digit fields, a zone without a time, a leading
// space, a zone word or trailing text. The units form still refuses words, non-numeric or exponent
// seconds, and trailing text.
TEST(IsoTime, TextsThatAreNoDatesAreRefused) {
    const struct {
        const char* text;
        DateTimeForm form;
    } cases[] = {
        // Users' times are checked field by field.
        {"2026-02-29", iso}, {"2026-13-01", iso}, {"2026-03-01T24:00", iso}, {"2026-03-01T10", iso},
        {"2026-3-1", iso}, {"2026-03-01T10:00x", iso}, {"160", iso}, {"", iso}, {"2026-03-01T10:00:00.", iso},
        {"2026-03-01+01:00", iso}, {" 2026-03-01", iso}, {"2026-03-01 00:00 UTC", iso},
        // Units are loose, but still a date.
        {"yesterday", units}, {"2026-13-01", units}, {"2026-03-01 00:00:00 and more", units}, {"2026-03-01T", units},
        {"2026-03-01 00:00:inf", units}, {"2026-03-01 00:00:1e3", units}, {"", units},
    };
    for (const auto& c : cases) {
        double seconds = 0;
        EXPECT_FALSE(parseDateTime(c.text, c.form, seconds)) << c.text;
    }
}

TEST(IsoTime, CalendarAgreesWithTheCLibraryBothWays) {
    // Reference instants include the epoch, one second before it, and a fractional value.
    for (double seconds : {0.0, -1.0, 951782400.0 + 86399, 4102444800.0 - 1, -2208988800.0, 1772323200.5}) {
        // floor rather than truncation puts a negative fractional instant into its earlier second,
        // matching what gmtime_r needs.
        const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
        std::tm expected{};
        gmtime_r(&whole, &expected);
        const CalendarTime t = calendarTime(seconds);
        EXPECT_EQ(t.year, expected.tm_year + 1900) << seconds;
        EXPECT_EQ(t.month, expected.tm_mon + 1) << seconds;
        EXPECT_EQ(t.day, expected.tm_mday) << seconds;
        EXPECT_EQ(t.hour, expected.tm_hour) << seconds;
        EXPECT_EQ(t.minute, expected.tm_min) << seconds;
        EXPECT_EQ(t.second, expected.tm_sec) << seconds;
        EXPECT_EQ(t.dayOfYear, expected.tm_yday + 1) << seconds;
        char text[32];
        // strftime on the same fields gives the expected texts: a space-separated form with no
        // zone for formatUtc, and a form with T and Z for isoTimeText.
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &expected);
        EXPECT_EQ(formatUtc(seconds), text) << seconds;
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &expected);
        EXPECT_EQ(isoTimeText(seconds), text) << seconds;
        double back = 0;
        // Both texts carry whole seconds only, so reading them back gives the floored value;
        // 1772323200.5 returns as 1772323200.
        ASSERT_TRUE(parseIsoTime(isoTimeText(seconds), back)) << isoTimeText(seconds);
        EXPECT_EQ(back, static_cast<double>(whole));
        ASSERT_TRUE(parseDateTime(formatUtc(seconds), units, back)) << formatUtc(seconds);
        EXPECT_EQ(back, static_cast<double>(whole));
    }
}

}  // namespace
