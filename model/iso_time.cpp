/*
 * Reads date text with one cursor in three stages (date, time, zone), each starting where the
 * previous one stopped, and accepts the text only if the zone stage leaves the cursor at its end.
 * The fields are then turned into epoch seconds through daysFromCivil, minus the zone offset.
 * Writing goes the other way, through calendarTime and one snprintf pattern.
 */
#include "model/iso_time.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "model/calendar_days.h"

namespace {

// Holds a reference to the text, so it must not outlive the string it reads.
struct Cursor {
    const std::string& text;
    size_t at = 0;

    // Past the end it returns NUL, which no digit or separator test matches, so every loop stops
    // there.
    char peek() const { return at < text.size() ? text[at] : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++at;
        return true;
    }
    void skipSpaces() {
        while (peek() == ' ') ++at;
    }
    // An unsigned number of minDigits to maxDigits digits.
    bool number(int minDigits, int maxDigits, int& value) {
        int count = 0;
        value = 0;
        // Reading stops at maxDigits even when more digits follow; the leftover digit then fails
        // the next separator test, as with a five-digit ISO year.
        while (count < maxDigits && std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (text[at++] - '0');
            ++count;
        }
        return count >= minDigits;
    }
    // The digits after a decimal sign as a fraction of one.
    int fraction(double& value) {
        int count = 0;
        // Each digit is worth a tenth of the one before it: ".25" gives 0.2 + 0.05.
        double scale = 0.1;
        value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            value += (text[at++] - '0') * scale;
            scale /= 10;
            ++count;
        }
        return count;
    }
    bool restIsUtcWord() const {
        // Matches only when exactly three characters remain, so the word must end the text.
        if (text.size() - at != 3) return false;
        const char* word = "utc";
        for (size_t i = 0; i < 3; ++i)
            if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
        return true;
    }
};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    int offsetMinutes = 0;  // east of UTC
};

bool readDate(Cursor& c, bool loose, Fields& f) {
    if (loose) c.skipSpaces();
    // A leading minus counts only in the loose form; in the ISO form it makes the year read fail.
    const bool negativeYear = loose && c.take('-');
    if (!c.number(loose ? 1 : 4, loose ? 6 : 4, f.year)) return false;
    if (negativeYear) f.year = -f.year;
    const int fieldMin = loose ? 1 : 2;
    if (!c.take('-') || !c.number(fieldMin, 2, f.month) || !c.take('-') || !c.number(fieldMin, 2, f.day))
        return false;
    // The loose form bounds the day only by 31; the ISO form uses the month's real length.
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= (loose ? 31 : daysInMonth(f.year, f.month));
}

// hh:mm[:ss[.fff]] after the date's T or space; a loose date may have none.
bool readTime(Cursor& c, bool loose, Fields& f, bool& hasTime) {
    hasTime = false;
    if (c.peek() != 'T' && c.peek() != ' ') return true;
    // The separator's place is kept so that, in the loose form, a T or space with no digits after
    // it is given back to the zone stage.
    const size_t separator = c.at++;
    if (loose) {
        c.skipSpaces();
        if (!std::isdigit(static_cast<unsigned char>(c.peek()))) {
            c.at = separator;
            return true;
        }
    }
    const int fieldMin = loose ? 1 : 2;
    if (!c.number(fieldMin, 2, f.hour) || !c.take(':') || !c.number(fieldMin, 2, f.minute)) return false;
    if (c.take(':')) {
        if (loose) {
            // Any run of digits, with or without a fraction ("0", "00.000", "3600", ".5").
            const size_t start = c.at;
            // Zero digits are allowed here; digits counts both the whole and the fraction parts,
            // so ":.5" passes but a bare ":" fails.
            c.number(0, 9, f.second);
            size_t digits = c.at - start;
            if (c.take('.')) digits += static_cast<size_t>(c.fraction(f.fraction));
            if (digits == 0) return false;
        } else {
            if (!c.number(2, 2, f.second)) return false;
            // A comma also works as the decimal sign, but only with at least one digit after it.
            if ((c.take('.') || c.take(',')) && c.fraction(f.fraction) == 0) return false;
        }
    }
    hasTime = true;
    // The loose form leaves hour, minute and second unbounded, so 3600 seconds adds an hour.
    return loose || (f.hour <= 23 && f.minute <= 59 && f.second <= 59);
}

bool readZone(Cursor& c, bool loose, bool hasTime, Fields& f) {
    if (loose) c.skipSpaces();
    if (c.take('Z') || (loose && c.take('z'))) {
        // UTC already.
    } else if ((c.peek() == '+' || c.peek() == '-') && (loose || hasTime)) {
        const int sign = c.text[c.at++] == '-' ? -1 : 1;
        int hours = 0, minutes = 0;
        if (!c.number(loose ? 1 : 2, 2, hours)) return false;
        // The colon is optional: +0530 and +05:30 both give 330 minutes.
        c.take(':');
        if (!c.number(loose ? 0 : 2, 2, minutes)) return false;
        if (!loose && (hours > 23 || minutes > 59)) return false;
        f.offsetMinutes = sign * (hours * 60 + minutes);
    }
    if (loose) {
        c.skipSpaces();
        if (c.restIsUtcWord()) c.at += 3;
    }
    return true;
}

std::string utcText(double epochSeconds, char separator, const char* zone) {
    if (!std::isfinite(epochSeconds)) return "no time";  // not a date millions of years away
    const CalendarTime t = calendarTime(epochSeconds);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d%s", t.year, t.month, t.day, separator, t.hour,
                  t.minute, t.second, zone);
    return text;
}

}  // namespace

bool parseDateTime(const std::string& text, DateTimeForm form, double& epochSeconds) {
    const bool loose = form == DateTimeForm::Udunits;
    Cursor c{text};
    Fields f;
    bool hasTime = false;
    // Each stage relies on the cursor position left by the one before it.
    if (!readDate(c, loose, f) || !readTime(c, loose, f, hasTime) || !readZone(c, loose, hasTime, f) ||
        c.at != text.size())
        return false;
    // For example, 1970-01-02T01:00+01:00 gives 86400 + 3600 - 3600 = 86400 seconds.
    epochSeconds = static_cast<double>(daysFromCivil(f.year, f.month, f.day)) * 86400.0 + f.hour * 3600.0 +
                   f.minute * 60.0 + f.second + f.fraction - f.offsetMinutes * 60.0;
    return true;
}

bool parseIsoTime(const std::string& text, double& epochSeconds) {
    return parseDateTime(text, DateTimeForm::Iso, epochSeconds);
}

// Uses the same fields as formatUtc, with a T between date and time and a closing Z.
std::string isoTimeText(double epochSeconds) { return utcText(epochSeconds, 'T', "Z"); }

std::string formatUtc(double epochSeconds) { return utcText(epochSeconds, ' ', ""); }
