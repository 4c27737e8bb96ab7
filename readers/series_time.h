// When each file of a result series stands in simulated time: from a number
// in its name, or from a file that names every file's time. Times are UTC
// throughout; the local time zone plays no part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/iso_time.h"
#include "model/series_time_rule.h"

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
