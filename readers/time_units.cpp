/*
 * Reads CF time unit text into seconds per unit and an optional UTC origin, kept both as seconds
 * and as formatted text.
 */
#include "model/numbers.h"
#include "readers/time_units.h"

#include <cctype>

static bool unitSeconds(const std::string& word, double& seconds) {
    const std::string w = lowerCase(word);
    if (w == "s" || w == "sec" || w == "secs" || w == "second" || w == "seconds") seconds = 1;
    else if (w == "min" || w == "mins" || w == "minute" || w == "minutes") seconds = 60;
    else if (w == "h" || w == "hr" || w == "hrs" || w == "hour" || w == "hours") seconds = 3600;
    else if (w == "d" || w == "day" || w == "days") seconds = 86400;
    else return false;
    return true;
}

bool parseTimeUnits(const std::string& text, TimeUnits& units) {
    units = TimeUnits{};
    // Only spaces separate the words; a tab stays part of a word.
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return false;
    size_t end = text.find(' ', begin);
    // With no space after the unit, end is npos and the substring runs to the end of the text.
    if (!unitSeconds(text.substr(begin, end - begin), units.secondsPerUnit)) return false;
    if (end == std::string::npos) return true;
    size_t next = text.find_first_not_of(' ', end);
    if (next == std::string::npos) return true;
    // Any text after the unit must start with "since " in any case, so "Hours Since ..." gives
    // 3600 seconds per unit.
    if (lowerCase(text.substr(next, 6)) != "since ") return false;
    if (!parseDateTime(text.substr(next + 6), DateTimeForm::Udunits, units.originSeconds)) return false;
    units.hasOrigin = true;
    units.originText = formatUtc(units.originSeconds);
    return true;
}
