#pragma once

#include <chrono>

#include "app/core/UtilityTime.h"

// Calendar integers in UTC: yyyymmdd dates (the clan attendance date of the
// world server), yyyymm months and yyyyww weeks. "Now" is the device's wall
// clock in UTC, never its time zone.
class DateManager {
public:
    static int GetTodayDate();
    static int GetDate(Utility::UtcTime dt);
    static int GetYesterdayDate();
    static int GetYearMonthInteger();
    static int GetYearMonthInteger(Utility::UtcTime now);
    // The calendar year (not the ISO week-based year) times 100 plus the ISO
    // week, so the turn of a year can give 202401 for 31 December 2024.
    static int GetYearWeekInteger();
    static int GetYearWeekInteger(Utility::UtcTime now);
    // The ISO-8601 week, 1 to 53.
    static int GetIso8601WeekOfYear(Utility::UtcTime time);
    // Midnight of the latest day on or before `dt` that falls on `startOfWeek`.
    static Utility::UtcTime StartOfWeek(Utility::UtcTime dt, std::chrono::weekday startOfWeek);
};
