/*
 * Checks the UTC calendar arithmetic: ISO week numbers, packed date integers such as 20240307,
 * starts of weeks and date text. Fixed moments are built by At, while the test for today and
 * yesterday replaces the engine's wall clock for the length of a block.
 */
#include "app/core/DateManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/Time.h"

namespace {

using namespace std::chrono;

Utility::UtcTime At(year_month_day day, hours hour = hours(0), minutes minute = minutes(0)) {
    return Utility::UtcTime(sys_days(day) + hour + minute);
}

// Puts the device's wall clock at a given moment while it lives.
class WallClockAt {
public:
    // The moment is copied into the new clock source, so time stands still at t. The old source is
    // kept for the destructor to put back.
    explicit WallClockAt(Utility::UtcTime t)
        : previous_(engine::Time::SetWallClock([t] { return Utility::ToSeconds(t); })) {}
    ~WallClockAt() { engine::Time::SetWallClock(previous_); }

private:
    engine::Time::Source previous_;
};

TEST(DateManagerTest, Iso8601Weeks) {
    // Weeks start on Monday and belong to the year of their Thursday: Sunday 2021-01-03 still
    // falls in week 53 of 2020, Monday 2024-12-30 already in week 1 of 2025.
    const std::pair<year_month_day, int> cases[] = {
        {2021y / January / 3, 53}, {2021y / January / 4, 1},  {2024y / December / 30, 1},
        {2020y / December / 31, 53}, {2024y / March / 7, 10}, {2026y / December / 31, 53},
        {2027y / January / 1, 53},  {2023y / January / 1, 52},
    };
    for (const auto& [day, week] : cases) EXPECT_EQ(DateManager::GetIso8601WeekOfYear(At(day, hours(23))), week) << DateManager::GetDate(At(day));
}

TEST(DateManagerTest, YearWeeksUseTheCalendarYear) {
    // The value is calendar year * 100 + ISO week. 2024-12-31 lies in week 1, hence 202401, so
    // these numbers do not rise steadily with time.
    EXPECT_EQ(DateManager::GetYearWeekInteger(At(2024y / December / 31)), 202401);
    EXPECT_EQ(DateManager::GetYearWeekInteger(At(2021y / January / 1)), 202153);
    EXPECT_EQ(DateManager::GetYearMonthInteger(At(2024y / March / 7)), 202403);
    EXPECT_EQ(DateManager::GetDate(At(2024y / March / 7, hours(23), minutes(59))), 20240307);
}

TEST(DateManagerTest, StartOfWeekIsMidnightOfTheLatestSuchDay) {
    EXPECT_EQ(DateManager::StartOfWeek(At(2024y / March / 10, hours(15)), Monday), At(2024y / March / 4));
    EXPECT_EQ(DateManager::StartOfWeek(At(2024y / March / 4, hours(15)), Monday), At(2024y / March / 4));
    EXPECT_EQ(DateManager::StartOfWeek(At(2024y / March / 9), Sunday), At(2024y / March / 3));
    EXPECT_EQ(DateManager::StartOfWeek(At(2024y / January / 1), Sunday), At(2023y / December / 31));
}

TEST(DateManagerTest, TodayAndYesterdayFollowUtcNotTheTimeZone) {
    // Just after local midnight nine hours east of UTC.
    const char* previous = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; previous is later used only as
    // a null check.
    const std::string saved = previous ? previous : "";
    // POSIX writes the offset with the sign turned round: JST-9 is nine hours ahead, so 15:30 UTC
    // on 6 March is 00:30 on the 7th locally.
    setenv("TZ", "JST-9", 1);
    tzset();
    {
        const WallClockAt clock(At(2024y / March / 6, hours(15), minutes(30)));
        EXPECT_EQ(DateManager::GetTodayDate(), 20240306);
        EXPECT_EQ(DateManager::GetYearMonthInteger(), 202403);
    }
    {
        const WallClockAt clock(At(2025y / January / 1, hours(0), minutes(30)));
        EXPECT_EQ(DateManager::GetYesterdayDate(), 20241231);
        EXPECT_EQ(DateManager::GetYearWeekInteger(), 202501);
    }
    if (previous) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace

TEST(DateManagerTest, DateTextIsTheUtcCalendarDay) {
    // Seconds are rounded down to the day, not towards zero: 86399.9 stays on the first day and -1
    // falls on the day before it. NaN gives the epoch day.
    const std::pair<double, const char*> cases[] = {
        {0, "1970-01-01"},
        {86399.9, "1970-01-01"},
        {1798329600, "2026-12-27"},       // midnight UTC
        {1798329599, "2026-12-26"},       // a second before
        {951782400, "2000-02-29"},        // a leap day
        {-1, "1969-12-31"},
        {1e300, "9999-12-31"},            // clamped, not overflowed
        {std::nan(""), "1970-01-01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Utility::DateText(seconds), text) << seconds;
}
