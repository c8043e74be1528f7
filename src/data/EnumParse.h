#pragma once

#include <optional>
#include <string_view>

#include "app/core/UtilityEnum.h"

// The names of an enumeration's members, declared once per enumeration that
// the game data names in its files:
//   template <> struct EnumMembers<Tag> { static constexpr Utility::EnumMember<Tag> list[] = {{"BOSS", Tag::BOSS}}; };
template <class E>
struct EnumMembers;

// A member of E as the data files write one (Utility::ParseEnum): a name in
// any letter case, names separated by commas, or a number; `fallback` for a
// missing, empty or unknown text. Never fails.
template <class E>
E ParseEnum(std::optional<std::string_view> text, E fallback) {
    return text ? Utility::ParseEnum(*text, fallback, EnumMembers<E>::list) : fallback;
}
