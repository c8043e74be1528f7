#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Wall-clock moments, the clock compared with the servers'. A moment is a
// UTC time point; Unix time is a double of seconds since 1970-01-01 UTC,
// fractions included.
namespace Utility {

using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

double ToSeconds(UtcTime t);
// Seconds outside years 1 to 9999 are clamped to that range, and a value that
// is not a number gives the epoch, so a bad time stamp from a peer never
// overflows the clock type.
UtcTime FromSeconds(double seconds);
UtcTime FromMilliseconds(std::int64_t milliseconds);

// The longest count-down shown: 99 hours less a second.
inline constexpr int kMostSecondsLeft = 99 * 3600 - 1;
// The whole seconds of a count-down to a time a server sent: a time already
// past, or one that is not a number, leaves 0; one beyond kMostSecondsLeft
// (infinite included) shows that many, so no cast to an integer overflows.
int WholeSecondsLeft(double seconds);

// The UTC calendar date of a Unix time as "yyyy-MM-dd", clamped as
// FromSeconds clamps.
std::string DateText(double seconds);

// The current Unix time of the device.
double GetTime();
UtcTime Now();

}  // namespace Utility
