#include "readers/time_units.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
static long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

static void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

std::string formatUtc(double seconds) {
    const long long whole = static_cast<long long>(std::floor(seconds));
    long long days = whole / 86400, rest = whole % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, rest / 3600, rest / 60 % 60,
                  rest % 60);
    return text;
}

static std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

static bool unitSeconds(const std::string& word, double& seconds) {
    const std::string w = lower(word);
    if (w == "s" || w == "sec" || w == "secs" || w == "second" || w == "seconds") seconds = 1;
    else if (w == "min" || w == "mins" || w == "minute" || w == "minutes") seconds = 60;
    else if (w == "h" || w == "hr" || w == "hrs" || w == "hour" || w == "hours") seconds = 3600;
    else if (w == "d" || w == "day" || w == "days") seconds = 86400;
    else return false;
    return true;
}

// Reads an unsigned number of at most maxDigits digits at p.
static bool readNumber(const char*& p, int maxDigits, long long& value) {
    const char* start = p;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) && p - start < maxDigits) value = value * 10 + (*p++ - '0');
    return p > start;
}

static bool parseOrigin(const char* p, TimeUnits& units) {
    while (*p == ' ') ++p;
    bool negativeYear = *p == '-';
    if (negativeYear) ++p;
    long long year, month, day, hour = 0, minute = 0;
    double second = 0;
    if (!readNumber(p, 6, year) || *p++ != '-' || !readNumber(p, 2, month) || *p++ != '-' ||
        !readNumber(p, 2, day))
        return false;
    if (negativeYear) year = -year;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if (*p == 'T' || *p == ' ') {
        const char* time = p + 1;
        while (*time == ' ') ++time;
        if (std::isdigit(static_cast<unsigned char>(*time))) {
            p = time;
            if (!readNumber(p, 2, hour) || *p++ != ':' || !readNumber(p, 2, minute)) return false;
            if (*p == ':') {
                ++p;
                char* end = nullptr;
                second = std::strtod(p, &end);
                if (end == p) return false;
                p = end;
            }
        }
    }
    double zone = 0;
    while (*p == ' ') ++p;
    if (*p == 'Z' || *p == 'z') ++p;
    else if (*p == '+' || *p == '-') {
        const int sign = *p++ == '-' ? -1 : 1;
        long long zoneHour = 0, zoneMinute = 0;
        if (!readNumber(p, 2, zoneHour)) return false;
        if (*p == ':') ++p;
        readNumber(p, 2, zoneMinute);
        zone = sign * (zoneHour * 3600.0 + zoneMinute * 60.0);
    }
    while (*p == ' ') ++p;
    if (lower(p) == "utc") p += 3;
    if (*p) return false;
    units.hasOrigin = true;
    units.originSeconds = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month),
                                                            static_cast<unsigned>(day))) * 86400.0 +
                          hour * 3600.0 + minute * 60.0 + second - zone;
    units.originText = formatUtc(units.originSeconds);
    return true;
}

bool parseTimeUnits(const std::string& text, TimeUnits& units) {
    units = TimeUnits{};
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return false;
    size_t end = text.find(' ', begin);
    if (!unitSeconds(text.substr(begin, end - begin), units.secondsPerUnit)) return false;
    if (end == std::string::npos) return true;
    size_t next = text.find_first_not_of(' ', end);
    if (next == std::string::npos) return true;
    if (lower(text.substr(next, 6)) != "since ") return false;
    return parseOrigin(text.c_str() + next + 6, units);
}
