// ISO 8601 instants in UTC, read and written without the C library's time
// zone or locale.
#pragma once

#include <string>

// An ISO 8601 date and time in UTC as seconds since 1970-01-01T00:00Z:
// YYYY-MM-DD, optionally followed by T (or one space) and hh:mm[:ss[.fff]],
// then optionally Z or an offset +hh:mm / -hh:mm / +hhmm. False for anything
// else or an impossible date (2026-02-30, 24:00).
bool parseIsoTime(const std::string& text, double& epochSeconds);

// An instant as "YYYY-MM-DDThh:mm:ssZ" (whole seconds, rounded down).
std::string isoTimeText(double epochSeconds);
