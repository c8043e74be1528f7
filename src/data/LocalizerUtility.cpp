/*
 * Thin wrappers that send lookups to the shared Localizer, plus the English ordinal rule.
 */
#include "data/LocalizerUtility.h"

#include "data/Localizer.h"

namespace LocalizerUtility {

// The key is passed as the fallback, so the optional has a value.
std::string L(std::string_view key) { return *Localizer::Get().GetRaw(key, std::string(key)); }

std::string L(std::string_view key, std::span<const Utility::FormatArg> args) { return Utility::Format(L(key), args); }

std::optional<std::string> LRaw(std::string_view key, std::optional<std::string> fallback) {
    return Localizer::Get().GetRaw(key, std::move(fallback));
}

std::string LOrdinal(int num) {
    const std::string number = std::to_string(num);
    if (num <= 0) return number;
    // The teens go before the last-digit rule: 111 gives 111 % 100 = 11 and "111th", while 121
    // falls through to "121st".
    if (num % 100 >= 11 && num % 100 <= 13) return number + "th";
    switch (num % 10) {
        case 1: return number + "st";
        case 2: return number + "nd";
        case 3: return number + "rd";
        default: return number + "th";
    }
}

}  // namespace LocalizerUtility
