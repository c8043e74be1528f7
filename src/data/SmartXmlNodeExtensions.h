#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "data/EnumParse.h"
#include "data/TXMLElement.h"
#include "engine/Math.h"

// Typed reads of a record element's children and attributes. They read
// through the element's own lookups, so a record node answers from its index
// and a nested element by its linear search.
//
// A child getter treats a missing child and an empty text alike as absent
// and answers `fallback`; an attribute getter treats only a missing
// attribute as absent. A present text that does not parse raises
// DataFormatError naming the key and the text, except for enumerations,
// which fall back without a word.
namespace SmartXmlNodeExtensions {

std::int32_t GetChildInt(const TXMLElement& element, std::string_view key, std::int32_t fallback);
std::int64_t GetChildLong(const TXMLElement& element, std::string_view key, std::int64_t fallback);
float GetChildFloat(const TXMLElement& element, std::string_view key, float fallback);
bool GetChildBoolean(const TXMLElement& element, std::string_view key, bool fallback);
// The text split at every comma; the first two or three items are x, y and
// z, further items are ignored and too few raise.
engine::Vec2 GetChildVector2(const TXMLElement& element, std::string_view key, engine::Vec2 fallback);
engine::Vec3 GetChildVector3(const TXMLElement& element, std::string_view key, engine::Vec3 fallback);
engine::Vec4 GetChildVector4(const TXMLElement& element, std::string_view key, engine::Vec4 fallback);

// The same reads of a text or an attribute value already found, for readers
// that visit each child once: `text` is the child's text with the line-break
// escape expanded, `value` the attribute's value as written (none when it is
// absent). `key` only names the field in the error.
std::int32_t TextInt(std::string_view text, std::string_view key, std::int32_t fallback);
std::int64_t TextLong(std::string_view text, std::string_view key, std::int64_t fallback);
float TextFloat(std::string_view text, std::string_view key, float fallback);
bool TextBoolean(std::string_view text, std::string_view key, bool fallback);
engine::Vec2 TextVector2(std::string_view text, std::string_view key, engine::Vec2 fallback);
engine::Vec3 TextVector3(std::string_view text, std::string_view key, engine::Vec3 fallback);
engine::Vec4 TextVector4(std::string_view text, std::string_view key, engine::Vec4 fallback);
std::int32_t AttributeInt(std::optional<std::string_view> value, std::string_view key, std::int32_t fallback);
float AttributeFloat(std::optional<std::string_view> value, std::string_view key, float fallback);
double AttributeDouble(std::optional<std::string_view> value, std::string_view key, double fallback);
bool AttributeBoolean(std::optional<std::string_view> value, std::string_view key, bool fallback);

std::int32_t GetAttributeInt(const TXMLElement& element, std::string_view key, std::int32_t fallback);
float GetAttributeFloat(const TXMLElement& element, std::string_view key, float fallback);
double GetAttributeDouble(const TXMLElement& element, std::string_view key, double fallback);
bool GetAttributeBoolean(const TXMLElement& element, std::string_view key, bool fallback);

template <class E>
E GetChildEnum(const TXMLElement& element, std::string_view key, E fallback) {
    const std::optional<std::string> text = element.GetChildText(key);
    return text ? ParseEnum<E>(std::string_view(*text), fallback) : fallback;
}

// The languages whose record texts are read beside the plain ones.
inline constexpr std::string_view Languages[] = {"Korean"};

// The text of the child key + "_" + language when it is there and not empty,
// else of the child key when it is there and not empty, else `fallback`.
// Without a language, the interface language.
std::optional<std::string> GetChildLocalizedText(const TXMLElement& element, std::string_view key,
                                                 std::optional<std::string> fallback = std::nullopt,
                                                 std::optional<std::string_view> language = std::nullopt);

// Under "" the plain text of the child key ("" without one), and under each
// of Languages the text of the child key + "_" + language where there is one.
std::map<std::string, std::string> GetAllChildLocalizedTexts(const TXMLElement& element, std::string_view key);

}  // namespace SmartXmlNodeExtensions
