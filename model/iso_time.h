// Dates and times in UTC, read and written without the C library's time
// zone or locale: the one place that turns date text into instants and back.
#pragma once

#include <string>

// How a date and time is written.
enum class DateTimeForm {
    // ISO 8601 as a user types it: YYYY-MM-DD, optionally followed by T (or
    // one space) and hh:mm[:ss[.fff]], then optionally Z or an offset
    // +hh:mm / -hh:mm / +hhmm (only after a time). Every field is checked:
    // 2026-02-30 and 24:00 are no times.
    Iso,
    // The date after "since" in NetCDF time units, as files in the wild write
    // it: spaces before it, a year of 1 to 6 digits with an optional minus,
    // month, day, hour and minute of 1 or 2 digits ("1-1-1 0:0"), T or any
    // spaces before an optional time, seconds with any fraction, then
    // optionally spaces, Z (any case) or an offset ±h[h][[:]m[m]], spaces and
    // "UTC" (any case). Only the month (1..12) and the day (1..31) are checked.
    Udunits,
};

// Seconds since 1970-01-01T00:00Z of the date and time in text, read in the
// given form. False for anything else.
bool parseDateTime(const std::string& text, DateTimeForm form, double& epochSeconds);

// parseDateTime in the ISO form, what users give on the command line and in
// time files.
bool parseIsoTime(const std::string& text, double& epochSeconds);

// An instant as "YYYY-MM-DDThh:mm:ssZ" (whole seconds, rounded down).
std::string isoTimeText(double epochSeconds);

// An instant as "YYYY-MM-DD hh:mm:ss" (whole seconds, rounded down), as
// mesh-result times are shown.
std::string formatUtc(double epochSeconds);
