#include "model/calendar_days.h"

#include <cmath>

// The day counts follow the usual era arithmetic: years of 400 (146097 days)
// repeat exactly, with March as the first month so leap days fall last.
int64_t daysFromCivil(int year, int month, int day) {
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

CalendarTime calendarTime(double epochSeconds) {
    // A hair over whole seconds (0.1 + 0.2 style sums) still counts as that second.
    // Beyond some 3 million years either way no date is meant (NetCDF units may
    // still name a year of six digits); clamping keeps the integer arithmetic
    // defined.
    const double limit = 1e14;
    const double whole = std::floor(std::fmax(-limit, std::fmin(limit, epochSeconds)) + 1e-6);
    const int64_t total = static_cast<int64_t>(whole);
    int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    const int64_t inDay = total - days * 86400;
    CalendarTime t;
    t.hour = static_cast<int>(inDay / 3600);
    t.minute = static_cast<int>(inDay / 60 % 60);
    t.second = static_cast<int>(inDay % 60);
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.dayOfYear = static_cast<int>(days - daysFromCivil(t.year, 1, 1) + 1);
    return t;
}
