// The proleptic Gregorian calendar in UTC, computed, so that no time zone
// and no C library locale can change a date.
#pragma once

#include <cstdint>

// Days from 1970-01-01 to the given date (negative before it).
int64_t daysFromCivil(int year, int month, int day);

// Days of the month (1..12) in that year.
int daysInMonth(int year, int month);

struct CalendarTime {
    int year = 1970;
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;     // whole seconds, rounded down
    int dayOfYear = 1;  // 1..366
};

// The date and time of an instant given as seconds since 1970-01-01T00:00Z.
CalendarTime calendarTime(double epochSeconds);
