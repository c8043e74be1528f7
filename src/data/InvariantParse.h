#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

// A moment as the data files give it: dates and times without a zone, taken as UTC.
using DateTime = std::chrono::sys_seconds;

// The game data's own text forms of numbers, flags and dates. They are read
// the same way on every device: the data files are written once for all
// players, so the device's number format must not change what they mean.
namespace InvariantParse {

// Optional white space, an optional sign and decimal digits only; a value
// outside the type's range is no value.
std::optional<std::int32_t> Int32(std::string_view text);
std::optional<std::int64_t> Int64(std::string_view text);

// Optional white space, an optional sign, digits with an optional decimal
// point and an optional exponent. Commas may group the digits before the
// point ("1,500.5"). An overflowing value is no value.
std::optional<float> Float(std::string_view text);
std::optional<double> Double(std::string_view text);

// "True" or "False" in any letter case, white space around allowed.
std::optional<bool> Boolean(std::string_view text);

// A date with an optional time of day, read as UTC: "2025-03-01",
// "2025/03/01", "2025-03-01 12:30", "2025-03-01T12:30:45.5"; a trailing "Z"
// is allowed. Fractions of a second are dropped.
std::optional<std::chrono::sys_seconds> Date(std::string_view text);

// The text without the white space (space, tab, line breaks) at both ends.
std::string_view Trim(std::string_view text);

}  // namespace InvariantParse
