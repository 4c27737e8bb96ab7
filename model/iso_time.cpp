#include "model/iso_time.h"

#include <cctype>
#include <cstdio>

#include "model/calendar_days.h"

namespace {

bool digitsAt(const std::string& text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

bool parseIsoTime(const std::string& text, double& epochSeconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digitsAt(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !digitsAt(text, 5, 2, month) ||
        text[7] != '-' || !digitsAt(text, 8, 2, day))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
    size_t at = 10;
    double fraction = 0;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        if (!digitsAt(text, at + 1, 2, hour) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !digitsAt(text, at + 4, 2, minute))
            return false;
        at += 6;
        if (at < text.size() && text[at] == ':') {
            if (!digitsAt(text, at + 1, 2, second)) return false;
            at += 3;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                size_t end = at + 1;
                double scale = 0.1;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                    fraction += (text[end] - '0') * scale;
                    scale /= 10;
                    ++end;
                }
                if (end == at + 1) return false;
                at = end;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return false;
    }
    int offset = 0;  // minutes east of UTC
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-') && at > 10) {
        int oh = 0, om = 0;
        const int sign = text[at] == '-' ? -1 : 1;
        if (!digitsAt(text, at + 1, 2, oh)) return false;
        at += 3;
        if (at < text.size() && text[at] == ':') ++at;
        if (!digitsAt(text, at, 2, om) || oh > 23 || om > 59) return false;
        at += 2;
        offset = sign * (oh * 60 + om);
    }
    if (at != text.size()) return false;
    epochSeconds = static_cast<double>(daysFromCivil(year, month, day)) * 86400.0 + hour * 3600.0 +
                   minute * 60.0 + second + fraction - offset * 60.0;
    return true;
}

std::string isoTimeText(double epochSeconds) {
    const CalendarTime t = calendarTime(epochSeconds);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}
