/*
 * Turns UTC time points into calendar integers by flooring them to a day and packing year, month,
 * day or week as decimal digits. The overloads without an argument pass Utility::Now() to the ones
 * that compute.
 */
#include "app/core/DateManager.h"

namespace {

using namespace std::chrono;

year_month_day DayOf(Utility::UtcTime t) { return year_month_day(floor<days>(t)); }

}  // namespace

int DateManager::GetTodayDate() { return GetDate(Utility::Now()); }

int DateManager::GetDate(Utility::UtcTime dt) {
    const year_month_day day = DayOf(dt);
    // 5 March 2024 gives 20240000 + 300 + 5 = 20240305, so the integers sort in date order.
    return static_cast<int>(day.year()) * 10000 + static_cast<int>(static_cast<unsigned>(day.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(day.day()));
}

int DateManager::GetYesterdayDate() { return GetDate(Utility::Now() - days(1)); }

int DateManager::GetYearMonthInteger() { return GetYearMonthInteger(Utility::Now()); }

int DateManager::GetYearMonthInteger(Utility::UtcTime now) {
    const year_month_day day = DayOf(now);
    return static_cast<int>(day.year()) * 100 + static_cast<int>(static_cast<unsigned>(day.month()));
}

int DateManager::GetYearWeekInteger() { return GetYearWeekInteger(Utility::Now()); }

int DateManager::GetYearWeekInteger(Utility::UtcTime now) {
    return static_cast<int>(DayOf(now).year()) * 100 + GetIso8601WeekOfYear(now);
}

int DateManager::GetIso8601WeekOfYear(Utility::UtcTime time) {
    // An ISO week belongs to the year that holds its Thursday.
    const sys_days day = floor<days>(time);
    // Weekday subtraction wraps to 0 to 6 days, so this steps back to Monday and on to Thursday.
    // Tuesday 31 December 2024 goes back 1 day to the 30th, then to Thursday 2 January 2025, which
    // makes it week 1.
    const sys_days thursday = day - (weekday(day) - Monday) + days(3);
    const sys_days firstOfYear = sys_days(year_month_day(thursday).year() / January / 1);
    return static_cast<int>((thursday - firstOfYear).count() / 7) + 1;
}

Utility::UtcTime DateManager::StartOfWeek(Utility::UtcTime dt, weekday startOfWeek) {
    const sys_days day = floor<days>(dt);
    // The difference is 0 when the day already is startOfWeek, and 3 for a Wednesday with weeks
    // starting on Sunday.
    return Utility::UtcTime(day - (weekday(day) - startOfWeek));
}
