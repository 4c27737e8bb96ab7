/*
 * Reads a time_from_name or time_file line into a SeriesTimeRule: the second word is the pattern
 * or the file, later words are units or an ISO start, and any other word rejects the whole line.
 */
#include "scene/scene_time_line.h"

#include <regex>

#include "model/iso_time.h"

std::string timeRuleLine(const std::vector<std::string>& words, SeriesTimeRule& rule) {
    // Built in a local and assigned only at the end, so a rejected line leaves rule as it was.
    SeriesTimeRule line;
    const bool byName = words[0] == "time_from_name";
    if (byName) {
        try {
            // Compiled only to reject a bad pattern early.
            std::regex check(words[1], std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            return words[0] + ": '" + words[1] + "' is no regular expression: line ignored";
        }
        line.namePattern = words[1];
    } else {
        line.timeFile = words[1];
    }
    const struct {
        const char* name;
        double seconds;
    } units[] = {{"s", 1}, {"min", 60}, {"h", 3600}, {"d", 86400}};
    for (size_t i = 2; i < words.size(); ++i) {
        bool unit = false;
        for (const auto& u : units)
            if (byName && words[i] == u.name) line.unitSeconds = u.seconds, unit = true;
        if (unit) continue;
        if (parseIsoTime(words[i], line.startEpoch)) {
            line.startGiven = true;
            continue;
        }
        return words[0] + ": '" + words[i] + "' is no " + (byName ? "unit (s, min, h, d) nor " : "") +
               "ISO 8601 start: line ignored";
    }
    rule = line;
    return "";
}
