#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Utility {

// "2.601" gives 2601, "1.2.3" gives 1002003: each part, from the last, weighs
// a thousand times the one after it. A part of 1000 or more spills into the
// next weight, as the servers expect. An empty or non-numeric part, or a
// value past 64 bits, is logged and gives none.
std::optional<std::int64_t> GetVersionInt(std::string_view version);

// The operating-system text of the sign-in messages and web requests.
std::string_view GetOS();

}  // namespace Utility
