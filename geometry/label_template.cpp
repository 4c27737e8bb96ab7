/*
 * Turns a label template into a list of literal and field pieces, checks it, and renders it for
 * one file of a series. parseLabelTemplate splits the text on braces and hands the inside of each
 * field to fieldPiece, which checks any time format with formatFault. labelTimeMismatch then
 * rejects date conversions when the times are durations. labelText walks the pieces, takes the
 * number from the digits in the name, and sends time fields to formatSeriesTime, which picks
 * calendarText or durationText and fills in the default format.
 */
#include "geometry/label_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/calendar_days.h"

namespace {

// Every conversion letter formatFault accepts; calendarText handles all of them, durationText only
// d H M S T R and %, copying any other letter without its %.
const char* const conversions = "YymdjbHMSFTR%";
// Conversions that need a date; labelTimeMismatch rejects them when the times are durations.
const char* const calendarOnly = "YymjbF";

// "" when every conversion of the format is known, else why not.
std::string formatFault(const std::string& format) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 == format.size()) return "{time:" + format + "} ends in a lone %";
        // strchr also finds the terminating null, so an embedded '\0' after a % would pass as
        // known without the second test.
        if (!std::strchr(conversions, format[i + 1]) || format[i + 1] == '\0')
            return "{time:" + format + "}: unknown conversion %" + format[i + 1] +
                   " (known: %Y %y %m %d %j %b %H %M %S %F %T %R %%)";
        // Skip the conversion letter so that the second % of %% is not read as the start of
        // another conversion.
        ++i;
    }
    return "";
}

std::string twoDigits(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", value);
    return text;
}

std::string calendarText(const std::string& format, double epochSeconds) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CalendarTime t = calendarTime(epochSeconds);
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        char year[16], day[8];
        std::snprintf(year, sizeof year, "%04d", t.year);
        std::snprintf(day, sizeof day, "%03d", t.dayOfYear);
        switch (format[++i]) {
            case 'Y': out += year; break;
            // Keeps negative years in 00..99: year -5 gives -5 % 100 = -5, then +100 = 95, then %
            // 100 = 95.
            case 'y': out += twoDigits(((t.year % 100) + 100) % 100); break;
            case 'm': out += twoDigits(t.month); break;
            case 'd': out += twoDigits(t.day); break;
            case 'j': out += day; break;
            case 'b': out += months[t.month - 1]; break;
            case 'H': out += twoDigits(t.hour); break;
            case 'M': out += twoDigits(t.minute); break;
            case 'S': out += twoDigits(t.second); break;
            case 'F': out += std::string(year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day); break;
            case 'T': out += twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second); break;
            case 'R': out += twoDigits(t.hour) + ":" + twoDigits(t.minute); break;
            // %% lands here and writes one %.
            default: out += format[i];
        }
    }
    return out;
}

std::string durationText(const std::string& format, double seconds) {
    const bool negative = seconds < 0;
    // Same rounding as calendar times: a hair under a whole second is that second.
    const double limit = 1e15;
    // Clamping to 1e15 keeps the cast within long long, and the 1e-6 lifts 3599.9999995 to 3600,
    // which reads 01:00:00 rather than 00:59:59.
    const long long whole = static_cast<long long>(std::floor(std::fmin(limit, std::fabs(seconds)) + 1e-6));
    // Example: 183600 s gives 2 days, 51 % 24 = 3 hours and 3060 % 60 = 0 minutes, so "%d d %H:%M"
    // reads 2 d 03:00; days are not wrapped and print unpadded.
    const long long days = whole / 86400, hours = whole / 3600 % 24, minutes = whole / 60 % 60,
                    secs = whole % 60;
    // The sign only appears when something is left after rounding, so -0.0000001 s reads 0 d
    // 00:00, not -0 d 00:00.
    std::string out = negative && whole > 0 ? "-" : "";
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i]) {
            case 'd': out += std::to_string(days); break;
            case 'H': out += twoDigits(hours); break;
            case 'M': out += twoDigits(minutes); break;
            case 'S': out += twoDigits(secs); break;
            case 'T': out += twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs); break;
            case 'R': out += twoDigits(hours) + ":" + twoDigits(minutes); break;
            default: out += format[i];
        }
    }
    return out;
}

// The number a name carries: its last run of digits, leading zeros dropped;
// empty when it has none.
std::string numberInName(const std::string& name) {
    // Example: in frame0042.vtk the last digit is the 2, the run starts at the first 0 and the
    // first non-zero is the 4, giving 42; for run000 the min keeps the run's last digit, giving 0.
    const size_t last = name.find_last_of("0123456789");
    if (last == std::string::npos) return "";
    size_t first = last;
    while (first > 0 && name[first - 1] >= '0' && name[first - 1] <= '9') --first;
    const size_t significant = std::min(name.find_first_not_of('0', first), last);
    return name.substr(significant, last + 1 - significant);
}

// Splits inside at its first colon, so a format may itself hold colons ({time:%H:%M}); a field
// without a colon keeps an empty format, which later means the default.
bool fieldPiece(const std::string& inside, LabelPiece& piece, std::string& error) {
    const size_t colon = inside.find(':');
    const std::string field = inside.substr(0, colon);
    if (field == "name") piece.field = LabelField::Name;
    else if (field == "n") piece.field = LabelField::Number;
    else if (field == "step") piece.field = LabelField::Step;
    else if (field == "time") piece.field = LabelField::Time;
    else {
        error = "unknown field {" + inside + "}: the fields are {name}, {n}, {step}, {time} and {time:FORMAT}";
        return false;
    }
    if (colon == std::string::npos) return true;
    if (piece.field != LabelField::Time) {
        error = "{" + inside + "}: only {time} takes a format";
        return false;
    }
    piece.text = inside.substr(colon + 1);
    if (piece.text.empty()) {
        error = "{" + inside + "} has an empty format";
        return false;
    }
    error = formatFault(piece.text);
    return error.empty();
}

}  // namespace

bool parseLabelTemplate(const std::string& text, LabelTemplate& label, std::string& error) {
    // Reset first so a reused template keeps no pieces from an earlier parse.
    label = LabelTemplate{};
    std::string literal;
    bool anyField = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled brace is one literal brace: {{{n}}} parses to Text {, Number, Text }.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '}') {
            error = "a } without its {: write }} for one";
            return false;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        // The next brace of either kind must be a closing one, so a { inside a field reads as
        // unclosed.
        const size_t close = text.find_first_of("{}", i + 1);
        if (close == std::string::npos || text[close] != '}') {
            error = "'" + text.substr(i) + "' has an unclosed {";
            return false;
        }
        LabelPiece piece;
        if (!fieldPiece(text.substr(i + 1, close - i - 1), piece, error)) return false;
        // Pending literal text goes in before the field, which keeps the pieces in order and never
        // adds an empty Text piece.
        if (!literal.empty()) label.pieces.push_back({LabelField::Text, literal});
        literal.clear();
        label.pieces.push_back(piece);
        anyField = true;
        i = close;
    }
    if (!anyField) {
        error = "has no field: {name}, {n}, {step} or {time}";
        label = LabelTemplate{};
        return false;
    }
    if (!literal.empty()) label.pieces.push_back({LabelField::Text, literal});
    return true;
}

bool labelUsesTime(const LabelTemplate& label) {
    return std::any_of(label.pieces.begin(), label.pieces.end(),
                       [](const LabelPiece& p) { return p.field == LabelField::Time; });
}

std::string labelTimeMismatch(const LabelTemplate& label, bool calendar) {
    if (calendar) return "";
    for (const LabelPiece& piece : label.pieces) {
        if (piece.field != LabelField::Time) continue;
        // The bound i + 1 < size leaves a trailing lone % unread, and the ++i below skips %%
        // whole.
        for (size_t i = 0; i + 1 < piece.text.size(); ++i) {
            if (piece.text[i] != '%') continue;
            if (std::strchr(calendarOnly, piece.text[i + 1]))
                return "{time:" + piece.text + "}: %" + piece.text[i + 1] +
                       " needs dates, and the times are durations: give a start time (--time-start)";
            ++i;
        }
    }
    return "";
}

// Whether the default time format shows seconds: when two steps of the
// series are closer than a minute (steps 10 s apart would all read 00:00).
bool timesNeedSeconds(const SeriesTimes& times) {
    // Non-finite times are left out, and equal neighbours are not a gap: times 0, 0, 30 need
    // seconds, while 0, 60, 120 do not.
    std::vector<double> sorted;
    for (const double seconds : times.seconds)
        if (std::isfinite(seconds)) sorted.push_back(seconds);
    std::sort(sorted.begin(), sorted.end());
    for (size_t k = 1; k < sorted.size(); ++k)
        if (sorted[k] > sorted[k - 1] && sorted[k] - sorted[k - 1] < 60) return true;
    return false;
}

std::string labelText(const LabelTemplate& label, const std::string& name, size_t index, const SeriesTimes& times) {
    std::string out;
    for (const LabelPiece& piece : label.pieces) {
        switch (piece.field) {
            case LabelField::Text: out += piece.text; break;
            case LabelField::Name: out += name; break;
            case LabelField::Step: out += std::to_string(index + 1); break;
            case LabelField::Number: {
                const std::string number = numberInName(name);
                out += number.empty() ? std::to_string(index + 1) : number;
                break;
            }
            case LabelField::Time: {
                std::string format = piece.text;
                // Only an empty format is replaced with one that has seconds; otherwise it stays
                // empty and formatSeriesTime picks its own default.
                if (format.empty() && timesNeedSeconds(times))
                    format = times.calendar ? "%Y-%m-%d %H:%M:%S" : "%d d %H:%M:%S";
                out += formatSeriesTime(format, times.calendar, times.originEpoch, fileTime(times, index));
                break;
            }
        }
    }
    return out;
}

std::string formatSeriesTime(const std::string& format, bool calendar, double originEpoch, double seconds) {
    // A step the file gives no time (NaN) would read as a date thousands of years away.
    if (!std::isfinite(seconds) || (calendar && !std::isfinite(originEpoch + seconds))) return "no time";
    if (calendar) return calendarText(format.empty() ? "%Y-%m-%d %H:%M" : format, originEpoch + seconds);
    return durationText(format.empty() ? "%d d %H:%M" : format, seconds);
}
