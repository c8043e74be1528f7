#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/core/UtilityText.h"

namespace Utility {

// One named member of an enumeration, for reading members from text.
template <class T>
struct EnumMember {
    std::string_view name;
    T value;
};

namespace detail {

// A member name, a comma-separated list of names whose values are combined
// as flags, or a decimal number; names compare ignoring letter case.
std::optional<std::int64_t> ParseEnumText(std::string_view text,
                                          const std::function<std::optional<std::int64_t>(std::string_view)>& lookup);
}  // namespace detail

// The member that `value` names, or `fallback` for an empty text or one that
// names no member. A number gives the member of that value, declared or not.
template <class T>
    requires std::is_enum_v<T>
T ParseEnum(std::string_view value, T fallback, std::type_identity_t<std::span<const EnumMember<T>>> members) {
    using Underlying = std::underlying_type_t<T>;
    const std::optional<std::int64_t> parsed =
        detail::ParseEnumText(value, [&](std::string_view name) -> std::optional<std::int64_t> {
            for (const auto& member : members) {
                if (EqualsIgnoringCase(member.name, name)) return static_cast<std::int64_t>(member.value);
            }
            return std::nullopt;
        });
    if (!parsed || !std::in_range<Underlying>(*parsed)) return fallback;
    return static_cast<T>(static_cast<Underlying>(*parsed));
}

}  // namespace Utility
