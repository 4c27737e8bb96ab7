/*
 * Checks label templates. parseLabelTemplate turns text with {name}, {n}, {step} and {time} fields
 * into pieces or an error. labelText fills those pieces for one file of a series, and
 * labelUsesTime and labelTimeMismatch tell whether a template needs times and whether its
 * conversions suit plain durations. SeriesTimes gives each step's seconds, either as durations or,
 * with calendar set, as offsets from an origin read by parseIsoTime.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/label_template.h"
#include "readers/series_time.h"

namespace {

// Parsing must succeed. index counts from 0, so index 2 shows as {step} 3.
std::string expand(const std::string& text, const std::string& name, size_t index, const SeriesTimes& times) {
    LabelTemplate label;
    std::string error;
    EXPECT_TRUE(parseLabelTemplate(text, label, error)) << text << ": " << error;
    return labelText(label, name, index, times);
}

SeriesTimes calendarTimes(const char* origin, std::vector<double> seconds) {
    SeriesTimes times;
    times.calendar = true;
    EXPECT_TRUE(parseIsoTime(origin, times.originEpoch));
    times.seconds = std::move(seconds);
    return times;
}

}  // namespace

// Durations show days, then hours and minutes, as "2 d 03:20". The calendar case adds the same
// offset to the origin and carries over the month end. {n} gives 160, the number in the name. {{
// and }} stand for single braces, and %% inside a format stands for %.
TEST(LabelTemplate, FieldsAndTextTogether) {
    // File 2 of the series is 2 d 3 h 20 min 5 s after the origin.
    const double later = 2 * 86400 + 3 * 3600 + 20 * 60 + 5;
    SeriesTimes durations;
    durations.seconds = {0, 600, later};
    const SeriesTimes dates = calendarTimes("2026-02-27T22:00Z", {0, 600, later});
    const struct {
        const char* text;
        const SeriesTimes& times;
        const char* expected;
    } cases[] = {
        {"{time}", durations, "2 d 03:20"},
        {"{time}", dates, "2026-03-02 01:20"},
        {"{time:%d %H:%M}", dates, "02 01:20"},
        {"{time:%d %H:%M}", durations, "2 03:20"},
        {"{time:%T}", durations, "03:20:05"},
        {"{time:%F %R} ({time:%j %b %y})", dates, "2026-03-02 01:20 (061 Mar 26)"},
        {"t = {time:%d d %T}, step {step} of {name} #{n}", durations,
         "t = 2 d 03:20:05, step 3 of flood_Time_160.tif #160"},
        {"{{{step}}} 100%", dates, "{3} 100%"},
        {"{time:%%H}", dates, "%H"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c.text, "flood_Time_160.tif", 2, c.times), c.expected) << c.text;
}

// Seconds are floored, yet 0.1 + 0.2 + 59.7, which sums just under 60 in doubles, still reads a
// whole minute. -5400 keeps its sign before the days. -0.4 is under a second and shows no sign.
// 400 days do not wrap.
TEST(LabelTemplate, DurationsRoundDownAndKeepTheirSign) {
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {59.999, "0 d 00:00:59"},
        {0.1 + 0.2 + 59.7, "0 d 00:01:00"},  // sums a hair under a whole second
        {-5400, "-0 d 01:30:00"},
        {86400 * 400.0, "400 d 00:00:00"},
        {-0.4, "0 d 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatSeriesTime("%d d %T", false, 0, c.seconds), c.expected) << c.seconds;
}

// {time} shows seconds when steps are closer than a minute (10 s steps
// would all read 00:00), minutes otherwise; a step without a time (NaN, as
// a result file may hold) says so rather than naming a date ages away.
TEST(LabelTemplate, TimeShowsSecondsForCloseStepsAndNoTimeForNaN) {
    SeriesTimes tenSeconds;
    tenSeconds.seconds = {0, 10, 20};
    const SeriesTimes datedTenSeconds = calendarTimes("2026-03-01T00:00Z", {0, 10, 20});
    const SeriesTimes hourly = calendarTimes("2026-03-01T00:00Z", {0, 3600, 7230});
    const SeriesTimes withNaN = calendarTimes("2026-03-01T00:00Z", {0, NAN, 3600});
    SeriesTimes durationNaN;
    durationNaN.seconds = {0, NAN};
    const struct {
        const char* text;
        const SeriesTimes& times;
        size_t index;
        const char* expected;
    } cases[] = {
        {"{time}", tenSeconds, 1, "0 d 00:00:10"},
        {"{time}", datedTenSeconds, 2, "2026-03-01 00:00:20"},
        {"{time}", hourly, 2, "2026-03-01 02:00"},
        {"{time:%R}", datedTenSeconds, 1, "00:00"},  // a format of its own is kept
        {"{time}", withNaN, 1, "no time"},
        {"{time}", withNaN, 2, "2026-03-01 01:00"},
        {"t {time:%T}", durationNaN, 1, "t no time"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.text, "f.nc", c.index, c.times), c.expected) << c.text << " step " << c.index;
}

// The error must begin with the expected text, which is what rfind at position 0 tests, and a
// failed parse leaves no pieces. Escaped braces, as in {{step}}, and empty text both count as
// having no field.
TEST(LabelTemplate, BadTemplatesSayWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{time", "'{time' has an unclosed {"},
        {"a {step {n}", "'{step {n}' has an unclosed {"},
        {"{stepp}", "unknown field {stepp}: the fields are {name}, {n}, {step}, {time} and {time:FORMAT}"},
        {"{}", "unknown field {}"},
        {"step}", "a } without its {: write }} for one"},
        {"{name:%H}", "{name:%H}: only {time} takes a format"},
        {"{time:}", "{time:} has an empty format"},
        {"{time:%H:%}", "{time:%H:%} ends in a lone %"},
        {"{time:%e}", "{time:%e}: unknown conversion %e (known: %Y %y %m %d %j %b %H %M %S %F %T %R %%)"},
        {"Flood", "has no field: {name}, {n}, {step} or {time}"},
        {"{{step}}", "has no field"},
        {"", "has no field"},
    };
    for (const auto& c : cases) {
        LabelTemplate label;
        std::string error;
        EXPECT_FALSE(parseLabelTemplate(c.text, label, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_TRUE(label.pieces.empty()) << c.text;
    }
}

// Calendar times accept every conversion. With durations only %F and %b are refused here, while
// %d, %H, %M, %T and a literal %%Y pass.
TEST(LabelTemplate, DateConversionsNeedCalendarTimes) {
    const struct {
        const char* text;
        bool usesTime;
        const char* durationFault;  // "" when durations can show it
    } cases[] = {
        {"{time:%d %H:%M}", true, ""},
        {"{time}", true, ""},
        {"{time:%%Y %T}", true, ""},
        {"{step} {time:%F}", true, "{time:%F}: %F needs dates"},
        {"{time:%H} {time:%b}", true, "{time:%b}: %b needs dates"},
        {"{name}", false, ""},
    };
    for (const auto& c : cases) {
        LabelTemplate label;
        std::string error;
        ASSERT_TRUE(parseLabelTemplate(c.text, label, error)) << error;
        EXPECT_EQ(labelUsesTime(label), c.usesTime) << c.text;
        EXPECT_EQ(labelTimeMismatch(label, true), "") << c.text;
        // An empty durationFault matches as a prefix of anything, so the next line alone proves
        // durations give no fault in those cases.
        EXPECT_EQ(labelTimeMismatch(label, false).rfind(c.durationFault, 0), 0u) << c.text;
        EXPECT_EQ(labelTimeMismatch(label, false).empty(), *c.durationFault == '\0') << c.text;
    }
}
