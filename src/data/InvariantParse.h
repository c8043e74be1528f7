#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// A moment as the data files give it: dates and times without a zone, taken as UTC.
using DateTime = std::chrono::sys_seconds;

// The text forms of the data files beyond the client's invariant numbers
// (Utility::ParseInt32 and the like), read the same way on every device.
namespace InvariantParse {

// A decimal number whose digits before the point may be grouped by commas
// ("1,500.5"), as the definition files write large values.
std::optional<float> Float(std::string_view text);
std::optional<double> Double(std::string_view text);

// A date with an optional time of day, read as UTC: "2025-03-01",
// "2025/03/01", "2025-03-01 12:30", "2025-03-01T12:30:45.5"; a trailing "Z"
// is allowed. Fractions of a second are dropped.
std::optional<DateTime> Date(std::string_view text);

}  // namespace InvariantParse
