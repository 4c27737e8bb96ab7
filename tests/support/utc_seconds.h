// The C library's UTC conversion, which no time zone setting touches, as the
// independent judge of our calendar.
#pragma once

#include <ctime>

inline double utcSeconds(int year, int month, int day, int hour, int minute, double second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return static_cast<double>(timegm(&t)) + second;
}
