// When each file of a result series stands in simulated time: from a number
// in its name, or from a file that names every file's time. Times are UTC
// throughout; the local time zone plays no part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How the files' times are found. Without a name pattern and a time file the
// times are unknown.
struct SeriesTimeRule {
    std::string namePattern;  // ECMAScript regex searched in each name; its first group is the number
    double unitSeconds = 1;   // the length of one unit of that number
    std::string timeFile;     // lines "<name> <ISO 8601 time or seconds>", '#' comments
    bool startGiven = false;  // a calendar instant for time 0
    double startEpoch = 0;    // seconds since 1970-01-01T00:00Z of that instant
};

bool timeRuleSet(const SeriesTimeRule& rule);

// The times of a series, one per file in series order.
struct SeriesTimes {
    // With a calendar the origin is an instant and times read as dates;
    // without, they are durations from 0 (elapsed simulated time).
    bool calendar = false;
    double originEpoch = 0;       // seconds since 1970-01-01T00:00Z; 0 without a calendar
    std::vector<double> seconds;  // per file: seconds after the origin
};

// The time of every name under the rule (names in series order, without
// folder). The origin is the start when given; else 0 for numbers, and the
// earliest time for a time file of ISO times. False with a one-line error:
// a name the pattern does not match or whose group is no number, a time
// file that cannot be read, a malformed or repeated line (named by its
// number), a series file it does not name, ISO times and seconds mixed
// without a start.
bool seriesTimes(const SeriesTimeRule& rule, const std::vector<std::string>& names, SeriesTimes& times,
                 std::string& error);

// Seconds after the origin of file k (0-based over the whole series); 0
// outside the series.
double fileTime(const SeriesTimes& times, size_t k);

// An ISO 8601 date and time in UTC as seconds since 1970-01-01T00:00Z:
// YYYY-MM-DD, optionally followed by T (or one space) and hh:mm[:ss[.fff]],
// then optionally Z or an offset +hh:mm / -hh:mm / +hhmm. False for anything
// else or an impossible date (2026-02-30, 24:00).
bool parseIsoTime(const std::string& text, double& epochSeconds);

// An instant as "YYYY-MM-DDThh:mm:ssZ" (whole seconds, rounded down).
std::string isoTimeText(double epochSeconds);
