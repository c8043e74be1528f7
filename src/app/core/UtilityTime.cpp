/*
 * Converts between Unix seconds and UTC time points; every conversion to a time point passes
 * through FromSeconds, which brings the value into range first.
 */
#include "app/core/UtilityTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Time.h"

namespace Utility {

namespace {

// 0001-01-01T00:00:00 and 9999-12-31T23:59:59 in Unix seconds.
constexpr double kEarliestSeconds = -62135596800.0;
constexpr double kLatestSeconds = 253402300799.0;

}  // namespace

double ToSeconds(UtcTime t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

UtcTime FromSeconds(double seconds) {
    // Comparisons with NaN are false, so the clamp could not bring it into range before the
    // conversion to an integer count.
    if (std::isnan(seconds)) return UtcTime{};
    const double clamped = std::clamp(seconds, kEarliestSeconds, kLatestSeconds);
    return UtcTime(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(clamped)));
}

UtcTime FromMilliseconds(std::int64_t milliseconds) {
    return FromSeconds(static_cast<double>(milliseconds) / 1000.0);
}

std::string DateText(double seconds) {
    // Rounding down, not towards zero, keeps moments before 1970 on their own day: -1 second
    // belongs to 1969-12-31.
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(FromSeconds(seconds))};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

double GetTime() { return engine::Time::WallClock(); }

UtcTime Now() { return FromSeconds(GetTime()); }

int WholeSecondsLeft(double seconds) {
    // Written as a negation so that NaN, for which no comparison holds, ends here as well as zero
    // and negatives.
    if (!(seconds > 0)) return 0;
    if (seconds >= kMostSecondsLeft) return kMostSecondsLeft;
    // The fraction is dropped, so 59.9 seconds left show as 59.
    return static_cast<int>(seconds);
}

}  // namespace Utility
