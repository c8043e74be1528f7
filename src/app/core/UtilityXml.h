#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/UtilityEnum.h"

// Typed reads out of XML elements. `key` names the first element of that
// name at any depth below the node, in document order (the path query
// ".//key"); a missing element or attribute gives the caller's default.
// Numbers are read in the invariant format (see UtilityNumber.h); a text
// that does not parse is logged and gives none, never the default.
namespace Utility {

// A path query relative to `node`; a malformed query is logged and selects nothing.
pugi::xpath_node_set GetChildren(const pugi::xml_node& node, std::string_view query);
pugi::xml_node GetChild(const pugi::xml_node& node, std::string_view query);

// The text of every text and CDATA node below `node`, in document order.
std::string InnerText(const pugi::xml_node& node);

// The element's inner text with every backslash-n pair turned into a line feed.
std::optional<std::string> GetChildText(const pugi::xml_node& node, std::string_view key);
std::string GetChildText(const pugi::xml_node& node, std::string_view key, std::string_view fallback);

std::optional<bool> GetChildBoolean(const pugi::xml_node& node, std::string_view key, bool fallback);
std::optional<std::int32_t> GetChildInt(const pugi::xml_node& node, std::string_view key, std::int32_t fallback);
std::optional<std::int64_t> GetChildLong(const pugi::xml_node& node, std::string_view key, std::int64_t fallback);
std::optional<float> GetChildFloat(const pugi::xml_node& node, std::string_view key, float fallback);

// An element that is missing, empty or names no member gives `fallback`.
template <class T>
T GetChildEnum(const pugi::xml_node& node, std::string_view key, T fallback,
               std::type_identity_t<std::span<const EnumMember<T>>> members) {
    const std::optional<std::string> text = GetChildText(node, key);
    return text ? ParseEnum(*text, fallback, members) : fallback;
}

// The attributes of `node` itself.
std::optional<std::string> GetAttributeText(const pugi::xml_node& node, std::string_view name);
std::optional<std::int32_t> GetAttributeInt(const pugi::xml_node& node, std::string_view name, std::int32_t fallback);
std::optional<std::int64_t> GetAttributeLong(const pugi::xml_node& node, std::string_view name, std::int64_t fallback);
std::optional<float> GetAttributeFloat(const pugi::xml_node& node, std::string_view name, float fallback);

}  // namespace Utility
