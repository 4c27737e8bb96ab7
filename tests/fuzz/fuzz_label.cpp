// Fuzz target: label templates and the times they show. The first 24 bytes
// give a calendar flag, an origin, a time and a step (ByteReader); the rest
// is a template, then after the first '|' a file name. Checks that a parsed
// template writes back to a text that parses to the same pieces, that errors
// are one line, that a label is the template's pieces put together, and that
// every time conversion gives its documented width and range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "geometry/label_template.h"
#include "model/calendar_days.h"
#include "model/iso_time.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const size_t kHeader = 24;

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '{' || c == '}') out += c;
        out += c;
    }
    return out;
}

std::string templateText(const LabelTemplate& label) {
    static const char* const names[] = {"", "name", "n", "step", "time"};
    std::string out;
    for (const LabelPiece& piece : label.pieces) {
        if (piece.field == LabelField::Text) {
            out += escaped(piece.text);
            continue;
        }
        out += std::string("{") + names[static_cast<int>(piece.field)];
        if (!piece.text.empty()) out += ":" + piece.text;
        out += "}";
    }
    return out;
}

bool samePieces(const LabelTemplate& a, const LabelTemplate& b) {
    if (a.pieces.size() != b.pieces.size()) return false;
    for (size_t k = 0; k < a.pieces.size(); ++k)
        if (a.pieces[k].field != b.pieces[k].field || a.pieces[k].text != b.pieces[k].text) return false;
    return true;
}

bool digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "%X" alone under both kinds of time: width and range of each field.
void checkConversions(double originEpoch, double seconds) {
    const double instant = originEpoch + seconds;
    // A step without a time (NaN) or beyond any date says so in words.
    if (!std::isfinite(seconds) || !std::isfinite(instant)) {
        FUZZ_CHECK(formatSeriesTime("%F %T", true, originEpoch, seconds) == "no time", "date of %.17g", instant);
        if (!std::isfinite(seconds))
            FUZZ_CHECK(formatSeriesTime("%H%M%S", false, 0, seconds) == "no time", "duration %.17g", seconds);
        return;
    }
    const CalendarTime t = calendarTime(instant);
    FUZZ_CHECK(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
                   t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
                   t.second < 60 && t.dayOfYear >= 1 && t.dayOfYear <= 366,
               "calendar time of %.17g: %d-%d-%d %d:%d:%d day %d", instant, t.year, t.month, t.day, t.hour,
               t.minute, t.second, t.dayOfYear);
    // The day count of the date found is the instant's own.
    const double whole = std::floor(std::fmax(-1e14, std::fmin(1e14, instant)) + 1e-6);
    const double days = std::floor(whole / 86400);
    FUZZ_CHECK(static_cast<double>(daysFromCivil(t.year, t.month, t.day)) == days, "day of %.17g", instant);
    const std::string date = formatSeriesTime("%F", true, originEpoch, seconds);
    FUZZ_CHECK(date == formatSeriesTime("%Y-%m-%d", true, originEpoch, seconds), "%%F of %.17g", instant);
    FUZZ_CHECK(formatSeriesTime("%F %T", true, originEpoch, seconds) == formatUtc(instant), "%%F %%T of %.17g",
               instant);
    for (const char* two : {"%y", "%m", "%d", "%H", "%M", "%S"}) {
        const std::string text = formatSeriesTime(two, true, originEpoch, seconds);
        FUZZ_CHECK(text.size() == 2 && digits(text), "%s of %.17g: \"%s\"", two, instant, text.c_str());
    }
    const std::string day = formatSeriesTime("%j", true, originEpoch, seconds);
    FUZZ_CHECK(day.size() == 3 && digits(day), "%%j of %.17g: \"%s\"", instant, day.c_str());
    FUZZ_CHECK(formatSeriesTime("%b", true, originEpoch, seconds).size() == 3, "%%b of %.17g", instant);

    // Durations: a sign only before a nonzero one, fields within the day.
    const std::string hms = formatSeriesTime("%H%M%S", false, 0, seconds);
    const size_t sign = !hms.empty() && hms[0] == '-' ? 1 : 0;
    FUZZ_CHECK(hms.size() == 6 + sign && digits(hms.substr(sign)), "duration %.17g: \"%s\"", seconds, hms.c_str());
    const int h = std::stoi(hms.substr(sign, 2)), m = std::stoi(hms.substr(sign + 2, 2)),
              s = std::stoi(hms.substr(sign + 4, 2));
    FUZZ_CHECK(h < 24 && m < 60 && s < 60, "duration %.17g: \"%s\"", seconds, hms.c_str());
    FUZZ_CHECK(!sign || seconds < 0, "negative sign on %.17g", seconds);
    const std::string wholeDays = formatSeriesTime("%d", false, 0, seconds);
    FUZZ_CHECK(digits(wholeDays.substr(sign)) && wholeDays.size() <= 11 + sign, "days of %.17g: \"%s\"", seconds,
               wholeDays.c_str());
    FUZZ_CHECK(formatSeriesTime("%T", false, 0, seconds) ==
                   hms.substr(0, sign + 2) + ":" + hms.substr(sign + 2, 2) + ":" + hms.substr(sign + 4, 2),
               "%%T of duration %.17g", seconds);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader header{data, std::min(size, kHeader)};
    const uint8_t flags = header.byte();
    const double origin = header.number();
    const double seconds = header.number();
    const size_t index = header.raw<uint16_t>();
    const bool calendar = flags & 1;
    if (std::isfinite(origin) && std::isfinite(seconds)) checkConversions(origin, seconds);

    const std::string rest = size > kHeader ? std::string(reinterpret_cast<const char*>(data + kHeader), size - kHeader)
                                            : std::string();
    const size_t bar = rest.find('|');
    const std::string text = rest.substr(0, bar);
    const std::string name = bar == std::string::npos ? "" : rest.substr(bar + 1);

    LabelTemplate label;
    std::string error;
    const bool parsed = parseLabelTemplate(text, label, error);
    if (!parsed) {
        // One line, but for line ends of the template itself, which it quotes.
        FUZZ_CHECK(!error.empty() && (error.find('\n') == std::string::npos || text.find('\n') != std::string::npos),
                   "error \"%s\"", error.c_str());
        return 0;
    }
    FUZZ_CHECK(error.empty(), "parsed with an error: %s", error.c_str());

    // Pieces as documented: at least one field, literal pieces never empty
    // nor two in a row, formats only on times and only of known conversions.
    bool field = false, lastText = false;
    for (const LabelPiece& piece : label.pieces) {
        const bool isText = piece.field == LabelField::Text;
        FUZZ_CHECK(!(isText && piece.text.empty()) && !(isText && lastText), "literal pieces");
        FUZZ_CHECK(isText || piece.field == LabelField::Time || piece.text.empty(), "a format on a non-time field");
        field = field || !isText;
        lastText = isText;
    }
    FUZZ_CHECK(field, "a template without a field was taken");

    // Written back, the template reads as the same pieces.
    LabelTemplate again;
    std::string againError;
    const std::string written = templateText(label);
    FUZZ_CHECK(parseLabelTemplate(written, again, againError) && samePieces(label, again),
               "\"%s\" written back as \"%s\" reads otherwise (%s)", text.c_str(), written.c_str(),
               againError.c_str());

    // A calendar-only conversion on durations is named; with dates none is.
    FUZZ_CHECK(labelTimeMismatch(label, true).empty(), "a mismatch with calendar times");
    bool dates = false;
    for (const LabelPiece& piece : label.pieces)
        for (size_t i = 0; piece.field == LabelField::Time && i + 1 < piece.text.size(); ++i)
            if (piece.text[i] == '%') dates = dates || std::strchr("YymjbF", piece.text[++i]);
    const std::string mismatch = labelTimeMismatch(label, false);
    FUZZ_CHECK(mismatch.empty() != dates, "mismatch \"%s\" for a template %s dates", mismatch.c_str(),
               dates ? "with" : "without");
    FUZZ_CHECK(mismatch.find('\n') == std::string::npos || text.find('\n') != std::string::npos,
               "mismatch of two lines");

    SeriesTimes times;
    times.calendar = calendar;
    times.originEpoch = calendar ? origin : 0;
    times.seconds.assign(index % 5, seconds);
    if (calendar && !std::isfinite(origin)) times.originEpoch = 0;
    if (!std::isfinite(seconds)) times.seconds.clear();
    // The label is its pieces, each as shown alone.
    std::string expected;
    for (const LabelPiece& piece : label.pieces) {
        LabelTemplate one;
        one.pieces.push_back(piece);
        expected += labelText(one, name, index, times);
    }
    const std::string shown = labelText(label, name, index, times);
    FUZZ_CHECK(shown == expected, "label \"%s\" is not its pieces \"%s\"", shown.c_str(), expected.c_str());
    if (label.pieces.size() == 1 && label.pieces[0].field == LabelField::Name)
        FUZZ_CHECK(shown == name, "{name} shows \"%s\"", shown.c_str());
    if (label.pieces.size() == 1 && label.pieces[0].field == LabelField::Step)
        FUZZ_CHECK(shown == std::to_string(index + 1), "{step} shows \"%s\"", shown.c_str());
    return 0;
}
