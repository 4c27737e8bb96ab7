// Time units as NetCDF files write them (CF: "hours since 2026-03-01 00:00:00")
// and the calendar arithmetic they need.
#pragma once

#include <string>

struct TimeUnits {
    double secondsPerUnit = 1;
    bool hasOrigin = false;
    double originSeconds = 0;  // since 1970-01-01 00:00:00 UTC
    std::string originText;    // "YYYY-MM-DD HH:MM:SS"
};

// Reads "<unit> [since <date>[( |T)<time>][Z|±hh[:mm]]]" with unit one of
// seconds, minutes, hours, days (also s, sec, min, h, hr, d, singulars, any
// case). False when the text is no such unit.
bool parseTimeUnits(const std::string& text, TimeUnits& units);

// Seconds since 1970-01-01 00:00:00 UTC as "YYYY-MM-DD HH:MM:SS".
std::string formatUtc(double seconds);
