#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/core/UtilityFormat.h"

// The lookups of localised texts that every screen makes.
namespace LocalizerUtility {

// The text of `key` in the interface language; the key itself when the
// table has no such text.
std::string L(std::string_view key);

// The text of `key` used as a composite format ("{0}", "{1:n0}") with the
// arguments. A text that does not fit them is logged and shown unformatted.
std::string L(std::string_view key, std::span<const Utility::FormatArg> args);

template <class... Args>
    requires(sizeof...(Args) > 0 && (std::constructible_from<Utility::FormatArg, const Args&> && ...))
std::string L(std::string_view key, const Args&... args) {
    const Utility::FormatArg list[] = {Utility::FormatArg(args)...};
    return L(key, std::span<const Utility::FormatArg>(list));
}

// The text of `key`, or `fallback` (possibly none) without it.
std::optional<std::string> LRaw(std::string_view key, std::optional<std::string> fallback = std::nullopt);

// The text of `key`, or `fallback` without it, formatted with the arguments
// when there are any.
template <class... Args>
    requires(std::constructible_from<Utility::FormatArg, const Args&> && ...)
std::string LOr(std::string_view key, std::string fallback, const Args&... args) {
    std::string text = LRaw(key, std::move(fallback)).value_or("");
    if constexpr (sizeof...(Args) == 0) {
        return text;
    } else {
        return Utility::SFormat(text, args...);
    }
}

// The number with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th,
// 21st; 0 and below stay plain.
std::string LOrdinal(int num);

}  // namespace LocalizerUtility
