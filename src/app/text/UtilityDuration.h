#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The short texts that show how long something lasts, how long ago it
// happened and how much time is left. Their words come from the localised
// texts ("Time_Day", "TimeAgo_Minutes", "String_DayLeft", ...); a missing key
// shows the key itself. Main thread only, once the localiser is loaded.
namespace Utility {

// A span with a sign; a negative span has every component at or below zero.
using TimeSpan = std::chrono::microseconds;

// "mm:ss", the minutes not capped at 60.
std::string BeautyTime(int seconds);
// "mm:ss:f", f being the first two digits of the fraction as a number.
std::string BeautyTime2(float seconds);
// "hh:mm:ss" under a day, else "{days}d hh:mm".
std::string BeautyTime3(int seconds);
// A countdown of up to `count` units from the largest one reached, each unit
// its number directly followed by its word ("1h 2m" with the words of the
// texts); a `count` of 0 writes every unit down to the seconds. `seconds` is
// not negative.
std::string BeautyTimeHHMMSS(int seconds, int count);

// The one largest unit of a duration, half a day rounding up to the next day;
// with `showDigits` hours have one decimal.
std::string ToPrettyFormat(int seconds);
std::string ToPrettyFormat(TimeSpan span, bool showDigits);
// The one largest unit of an age, the number and word run together.
std::string ToPrettyFormatAgo(int seconds);
std::string ToPrettyFormatAgo(TimeSpan span);
// Up to three units from the largest one reached; seconds only under a day.
std::string ToPrettyFormat3(TimeSpan span);
// Days left, or hours:minutes left under a day, rounding up by 90 seconds;
// nothing for a zero span.
std::string ToLeftTimeFormat(int seconds);
std::string ToLeftTimeFormat(TimeSpan span);

}  // namespace Utility
