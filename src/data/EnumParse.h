#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "data/CaseInsensitive.h"
#include "data/InvariantParse.h"

// The names of an enumeration's members, declared once per enumeration that
// the game data names in its files:
//   template <> struct EnumMembers<Tag> { static constexpr EnumMember<Tag> list[] = {{"BOSS", Tag::BOSS}}; };
template <class E>
struct EnumMember {
    std::string_view name;
    E value;
};

template <class E>
struct EnumMembers;

// Reads a member of E the way the data files write one: a member name in any
// letter case, several names separated by commas (their values combined), or
// a decimal number, taken as the value even when no member has it; white
// space around each part is allowed. Anything else is no member.
template <class E>
std::optional<E> ParseEnumText(std::string_view text) {
    using Underlying = std::underlying_type_t<E>;
    static_assert(sizeof(Underlying) == 4, "the data files carry 32-bit enumerations");
    const auto parsePart = [&](std::string_view part) -> std::optional<Underlying> {
        part = InvariantParse::Trim(part);
        if (const auto number = InvariantParse::Int32(part)) return static_cast<Underlying>(*number);
        for (const EnumMember<E>& member : std::span(EnumMembers<E>::list)) {
            if (CaseInsensitive::Equals(member.name, part)) return static_cast<Underlying>(member.value);
        }
        return std::nullopt;
    };
    if (InvariantParse::Trim(text).empty()) return std::nullopt;
    Underlying combined = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const auto part = parsePart(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (!part) return std::nullopt;
        combined |= *part;
        if (comma == std::string_view::npos) return static_cast<E>(combined);
        start = comma + 1;
    }
}

// ParseEnumText with a fallback for a missing, empty or unknown text; never fails.
template <class E>
E ParseEnum(std::optional<std::string_view> text, E fallback) {
    if (!text) return fallback;
    return ParseEnumText<E>(*text).value_or(fallback);
}
