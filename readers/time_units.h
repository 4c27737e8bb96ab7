// Time units as NetCDF files write them (CF: "hours since 2026-03-01 00:00:00").
#pragma once

#include <string>

#include "model/iso_time.h"  // formatUtc, for the times these units give

struct TimeUnits {
    double secondsPerUnit = 1;
    bool hasOrigin = false;
    double originSeconds = 0;  // since 1970-01-01 00:00:00 UTC
    std::string originText;    // "YYYY-MM-DD HH:MM:SS"
};

// Reads "<unit> [since <date>]" with unit one of seconds, minutes, hours,
// days (also s, sec, min, h, hr, d, singulars, any case) and the date in the
// loose form files write (DateTimeForm::Udunits). False when the text is no
// such unit.
bool parseTimeUnits(const std::string& text, TimeUnits& units);
