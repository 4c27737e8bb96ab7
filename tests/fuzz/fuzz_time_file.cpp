// Fuzz target: time files of a result series ("<name> <time>" lines). The
// first byte says whether a start is given; the rest is cut at the first '|'
// into the series' file names (one a line) and the time file's text. Checks
// that the times are one finite value per name, that ISO times alone count
// from the earliest, that CR LF line ends read as LF ones, that errors are
// one line, and that every ISO time read writes back as the same instant.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/calendar_days.h"
#include "model/iso_time.h"
#include "readers/series_time.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string timeFile;
const double kStart = 1.6e9;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool sameTimes(const SeriesTimes& a, const SeriesTimes& b) {
    if (a.calendar != b.calendar || a.originEpoch != b.originEpoch || a.seconds.size() != b.seconds.size())
        return false;
    for (size_t k = 0; k < a.seconds.size(); ++k)
        if (a.seconds[k] != b.seconds[k]) return false;
    return true;
}

// An ISO time read is written back as the same whole second (years 0..9999).
void checkIsoWords(const std::string& text) {
    static const double first = daysFromCivil(0, 1, 1) * 86400.0, end = daysFromCivil(10000, 1, 1) * 86400.0;
    for (const std::string& line : linesOf(text)) {
        const size_t gap = line.find_last_of(" \t");
        const std::string word = gap == std::string::npos ? line : line.substr(gap + 1);
        double value = 0, again = 0;
        if (!parseIsoTime(word, value)) continue;
        FUZZ_CHECK(std::isfinite(value), "'%s' read as %g", word.c_str(), value);
        if (value < first || value >= end) continue;
        const std::string written = isoTimeText(value);
        FUZZ_CHECK(parseIsoTime(written, again) && again == std::floor(value), "'%s' (%.17g) written as '%s'",
                   word.c_str(), value, written.c_str());
    }
}

bool readTimes(const std::string& text, const SeriesTimeRule& rule, const std::vector<std::string>& names,
               SeriesTimes& times, std::string& error) {
    writeFileBytes(timeFile, text.data(), text.size());
    return seriesTimes(rule, names, times, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    timeFile = scratchFolder() + "/times.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) return 0;
    const std::vector<std::string> names = linesOf(rest.substr(0, bar));
    const std::string text = rest.substr(bar + 1);

    SeriesTimeRule rule;
    rule.timeFile = timeFile;
    rule.startGiven = data[0] & 1;
    rule.startEpoch = rule.startGiven ? kStart : 0;
    SeriesTimes times;
    std::string error;
    const bool read = readTimes(text, rule, names, times, error);
    if (!read) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "error \"%s\"", error.c_str());
    } else {
        FUZZ_CHECK(error.empty(), "read with an error: %s", error.c_str());
        FUZZ_CHECK(times.seconds.size() == names.size(), "%zu times for %zu names", times.seconds.size(),
                   names.size());
        double earliest = INFINITY;
        for (size_t k = 0; k < names.size(); ++k) {
            FUZZ_CHECK(std::isfinite(times.seconds[k]), "time of %s: %g", names[k].c_str(), times.seconds[k]);
            FUZZ_CHECK(fileTime(times, k) == times.seconds[k], "fileTime %zu", k);
            earliest = std::fmin(earliest, times.seconds[k]);
        }
        FUZZ_CHECK(fileTime(times, names.size()) == 0, "fileTime past the series");
        FUZZ_CHECK(std::isfinite(times.originEpoch), "origin %g", times.originEpoch);
        if (rule.startGiven)
            FUZZ_CHECK(times.calendar && times.originEpoch == kStart, "the given start is not the origin");
        else if (times.calendar && !names.empty())
            FUZZ_CHECK(earliest == 0, "ISO times count from %.17g, not from the earliest", earliest);
        else
            FUZZ_CHECK(times.originEpoch == 0, "durations with an origin");
    }

    // CR LF line ends read as LF ones (lines short of the length limit).
    bool shortLines = true;
    for (const std::string& line : linesOf(text)) shortLines = shortLines && line.size() < 4096;
    if (shortLines && text.find('\r') == std::string::npos && text.find('\n') != std::string::npos) {
        std::string crlf;
        for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        SeriesTimes again;
        std::string againError;
        const bool readAgain = readTimes(crlf, rule, names, again, againError);
        FUZZ_CHECK(readAgain == read && againError == error && (!read || sameTimes(times, again)),
                   "CR LF reads otherwise: \"%s\" / \"%s\"", againError.c_str(), error.c_str());
    }
    checkIsoWords(text);
    return 0;
}
