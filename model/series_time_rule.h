// How the times of a result series' files are found, as the scene or the
// command line give it (readers/series_time.h finds them).
#pragma once

#include <string>

// How the files' times are found. Without a name pattern and a time file the
// times are unknown.
struct SeriesTimeRule {
    std::string namePattern;  // ECMAScript regex searched in each name; its first group is the number
    double unitSeconds = 1;   // the length of one unit of that number
    std::string timeFile;     // lines "<name> <ISO 8601 time or seconds>", '#' comments
    bool startGiven = false;  // a calendar instant for time 0
    double startEpoch = 0;    // seconds since 1970-01-01T00:00Z of that instant
};

inline bool timeRuleSet(const SeriesTimeRule& rule) {
    return !rule.namePattern.empty() || !rule.timeFile.empty();
}
