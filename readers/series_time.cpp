/*
 * Gives each file name of a series its time, either from a number that a regular expression finds
 * in the name or from a text file of "name time" lines. seriesTimes clears the result and takes
 * the name pattern when one is set, else the time file. Both paths push one value per name, in the
 * order the names are given, then set calendar and origin. The first bad name or line stops the
 * work with a one-line error.
 */
#include "readers/series_time.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "model/numbers.h"
#include "model/bounded_lines.h"

namespace {

// value is written only when the text reads as a finite number.
bool parseSeconds(const std::string& text, double& value) {
    const std::optional<double> read = finiteWord(text);
    if (read) value = *read;
    return read.has_value();
}

bool timesFromNames(const SeriesTimeRule& rule, const std::vector<std::string>& names, SeriesTimes& times,
                    std::string& error) {
    std::regex pattern;
    try {
        pattern = std::regex(rule.namePattern, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        error = "time pattern '" + rule.namePattern + "' is no regular expression: " + e.what();
        return false;
    }
    for (const std::string& name : names) {
        std::smatch match;
        if (!std::regex_search(name, match, pattern)) {
            error = name + ": the time pattern '" + rule.namePattern + "' does not match the name";
            return false;
        }
        // The first capture group when the pattern has one, else the whole match: pattern "t(\d+)"
        // on "depth_t120.tif" gives "120".
        const std::string number = match.size() > 1 ? match[1].str() : match[0].str();
        double value = 0;
        if (!parseSeconds(number, value)) {
            error = name + ": '" + number + "' matched by the time pattern is no number";
            return false;
        }
        // Scaled to seconds: 120 with a unit of 60 seconds gives 7200.
        times.seconds.push_back(value * rule.unitSeconds);
    }
    // Only a given start makes these calendar times; without one they stay durations from 0.
    times.calendar = rule.startGiven;
    times.originEpoch = rule.startGiven ? rule.startEpoch : 0;
    return true;
}

// One parsed line of the time file; its number names the first line of a repeated name and the
// line where a mix begins.
struct TimeLine {
    int number = 0;
    bool iso = false;
    double value = 0;  // epoch seconds when iso, else seconds
};

bool timesFromFile(const SeriesTimeRule& rule, const std::vector<std::string>& names, SeriesTimes& times,
                   std::string& error) {
    std::ifstream in(rule.timeFile);
    if (!in) {
        error = "time file " + rule.timeFile + " cannot be read";
        return false;
    }
    std::map<std::string, TimeLine> lines;
    std::string text;
    // These point into map nodes, which std::map does not move on later inserts, so they stay
    // valid.
    const TimeLine* firstIso = nullptr;
    const TimeLine* firstSeconds = nullptr;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string where = rule.timeFile + " line " + std::to_string(number) + ": ";
        // Checked on the raw line, before comments and blanks are cut.
        if (text.size() > 4096) {
            error = where + "longer than 4096 characters";
            return false;
        }
        if (number == 1) dropByteOrderMark(text);
        // Lets files with Windows line ends read the same.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        const size_t last = text.find_last_not_of(" \t");
        // Blank and comment-only lines are skipped.
        if (last == std::string::npos) continue;
        text.erase(last + 1);
        const size_t first = text.find_first_not_of(" \t");
        // The time is the last word; the name is all before it, so names may hold spaces.
        const size_t gap = text.find_last_of(" \t");
        // A line of one word, with or without leading blanks, has no gap or only one before its
        // first character.
        if (gap == std::string::npos || gap < first) {
            error = where + "'" + text.substr(first) + "' is not a file name and a time";
            return false;
        }
        const std::string word = text.substr(gap + 1);
        // The name is trimmed of blanks before the gap: "a b.tif   3600" gives "a b.tif".
        const std::string name = text.substr(first, text.find_last_not_of(" \t", gap) + 1 - first);
        TimeLine line;
        line.number = number;
        // ISO is tried before seconds.
        if (parseIsoTime(word, line.value)) line.iso = true;
        else if (!parseSeconds(word, line.value)) {
            error = where + "'" + word + "' is neither an ISO 8601 time nor seconds";
            return false;
        }
        const auto [at, added] = lines.emplace(name, line);
        if (!added) {
            error = where + name + " is named again (first on line " + std::to_string(at->second.number) + ")";
            return false;
        }
        const TimeLine*& firstOfKind = line.iso ? firstIso : firstSeconds;
        if (!firstOfKind) firstOfKind = &at->second;
    }
    if (in.bad()) {
        error = "time file " + rule.timeFile + " cannot be read";
        return false;
    }
    if (firstIso && firstSeconds && !rule.startGiven) {
        // The later of the two first lines is where the mix begins.
        const TimeLine* later = firstIso->number > firstSeconds->number ? firstIso : firstSeconds;
        error = rule.timeFile + " line " + std::to_string(later->number) +
                ": ISO times and seconds mixed: give the start for the seconds";
        return false;
    }
    std::vector<const TimeLine*> found;
    // Lines for names outside the series are ignored; every series name must have one.
    for (const std::string& name : names) {
        const auto at = lines.find(name);
        if (at == lines.end()) {
            error = rule.timeFile + " names no time for " + name;
            return false;
        }
        found.push_back(&at->second);
    }
    times.calendar = rule.startGiven || firstIso;
    times.originEpoch = rule.startGiven ? rule.startEpoch : 0;
    // The origin is the earliest ISO time among the series files only: 1000 and 400 give origin
    // 400 and times 600 and 0.
    if (!rule.startGiven && firstIso) {
        // ISO times alone: they count from the earliest of the series.
        bool first = true;
        for (const TimeLine* line : found)
            if (first || line->value < times.originEpoch) times.originEpoch = line->value, first = false;
    }
    for (const TimeLine* line : found)
        times.seconds.push_back(line->iso ? line->value - times.originEpoch : line->value);
    return true;
}

}  // namespace

bool seriesTimes(const SeriesTimeRule& rule, const std::vector<std::string>& names, SeriesTimes& times,
                 std::string& error) {
    // Starts empty so nothing from an earlier call carries over.
    times = SeriesTimes{};
    // The name pattern wins when both rules are set.
    if (!rule.namePattern.empty()) return timesFromNames(rule, names, times, error);
    if (!rule.timeFile.empty()) return timesFromFile(rule, names, times, error);
    error = "no rule for the times of the series";
    return false;
}

double fileTime(const SeriesTimes& times, size_t k) {
    return k < times.seconds.size() ? times.seconds[k] : 0;
}
