#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as data files and the preferences store hold them: always in the
// invariant format (a "." before the decimals, no group separators), whatever
// the device's locale, so a file reads the same on every phone. Surrounding
// white space is ignored. A text that is not such a number gives none.
namespace Utility {

std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// "True" or "False" in any letter case.
std::optional<bool> ParseBoolean(std::string_view text);

// The shortest text that reads back to exactly the same double.
std::string DoubleToString(double value);
// An empty text gives 0; any other text must be a number.
std::optional<double> StringToDouble(std::string_view text);

}  // namespace Utility
