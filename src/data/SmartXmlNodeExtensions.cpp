/*
 * Turns the texts of an element's children and attributes into numbers, flags and vectors, and
 * picks a child's text by language. The child getters fetch through ChildText and pass the
 * expanded text to the Text function for the same type, while the attribute getters pass the raw
 * value from FindAttribute to the Attribute functions, which expand it themselves. Both paths end
 * in shared templates that choose between the fallback, the parsed value and Fail, so a bad text
 * is reported in one form whichever way it came in.
 */
#include "data/SmartXmlNodeExtensions.h"

#include <array>

#include "app/core/UtilityNumber.h"
#include "data/DataFormatError.h"
#include "data/InterfaceLanguage.h"
#include "data/InvariantParse.h"
#include "data/JoinedKey.h"

namespace SmartXmlNodeExtensions {

namespace {

// Does not return, so callers may dereference their parsed value right after the check. A text of
// x1 under the key Count, read as an integer, gives: bad 32-bit integer "x1" in Count.
[[noreturn]] void Fail(std::string_view what, std::string_view key, std::string_view text) {
    throw DataFormatError("bad " + std::string(what) + " \"" + std::string(text) + "\" in " + std::string(key));
}

// A child's text as written, or none for a missing child or an empty text
// (which the line-break escape never makes empty, nor a text not).
std::optional<std::string_view> ChildValue(const TXMLElement& element, std::string_view key) {
    const std::optional<std::string_view> text = element.FindChildText(key);
    // Turning an empty text into none lets the caller test one condition before it moves on to its
    // next choice.
    if (text && text->empty()) return std::nullopt;
    return text;
}

// An empty text never reaches `parse`. ChildText gives "" for a missing child, so this one test
// covers both a missing and an empty child. `what` is only the kind of value named in the error.
template <class Value, class Parse>
Value ReadText(std::string_view text, std::string_view key, Value fallback, std::string_view what, Parse parse) {
    if (text.empty()) return fallback;
    const std::optional<Value> value = parse(text);
    if (!value) Fail(what, key, text);
    return *value;
}

// Unlike ReadText, only a missing attribute gives the fallback: one that is present but empty
// still goes to `parse`, and raises if `parse` refuses it.
template <class Value, class Parse>
Value ReadAttribute(std::optional<std::string_view> raw, std::string_view key, Value fallback, std::string_view what,
                    Parse parse) {
    if (!raw) return fallback;
    // Numbers and flags almost never hold the line-break escape: the value
    // is parsed where it stands unless it does.
    std::string expanded;
    // `text` may view `expanded`, so that string has to stay in scope until the value is parsed
    // and any error is built.
    const std::string_view text = WithLineBreaks(*raw, expanded);
    const std::optional<Value> value = parse(text);
    if (!value) Fail(what, key, text);
    return *value;
}

// The first `count` comma-separated floats of a text; none for an empty one.
template <std::size_t count>
std::optional<std::array<float, count>> ReadComponents(std::string_view text, std::string_view key) {
    if (text.empty()) return std::nullopt;
    std::array<float, count> components{};
    std::string_view rest = text;
    for (std::size_t read = 0; read < count; ++read) {
        // Without a further comma this is npos, and substr(0, npos) then takes all that is left as
        // the component.
        const std::size_t comma = rest.find(',');
        const std::optional<float> value = InvariantParse::Float(rest.substr(0, comma));
        // For three components, "1,2" fails at the second: no comma follows it and one more is
        // still needed. "1,2,3,4" passes, as the third ends at its comma and the rest is never
        // looked at. The error quotes the whole text, not just the bad component.
        if (!value || (comma == std::string_view::npos && read + 1 < count)) Fail("vector", key, text);
        components[read] = *value;
        if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
    }
    return components;
}

// The child's text with the line-break escape expanded (in `buffer` where
// there is one), "" for none.
std::string_view ChildText(const TXMLElement& element, std::string_view key, std::string& buffer) {
    // The result views either the element's own text or `buffer`, so it is good only while both
    // live and `buffer` is not changed.
    const std::optional<std::string_view> text = element.FindChildText(key);
    return text ? WithLineBreaks(*text, buffer) : std::string_view();
}

}  // namespace

std::int32_t TextInt(std::string_view text, std::string_view key, std::int32_t fallback) {
    return ReadText(text, key, fallback, "32-bit integer", Utility::ParseInt32);
}

std::int64_t TextLong(std::string_view text, std::string_view key, std::int64_t fallback) {
    return ReadText(text, key, fallback, "64-bit integer", Utility::ParseInt64);
}

float TextFloat(std::string_view text, std::string_view key, float fallback) {
    return ReadText(text, key, fallback, "number", InvariantParse::Float);
}

bool TextBoolean(std::string_view text, std::string_view key, bool fallback) {
    return ReadText(text, key, fallback, "boolean", Utility::ParseBoolean);
}

// ReadComponents gives none only for an empty text, so the fallback is taken whole: a vector with
// too few components raises and is never filled up from the fallback.
engine::Vec2 TextVector2(std::string_view text, std::string_view key, engine::Vec2 fallback) {
    const auto c = ReadComponents<2>(text, key);
    return c ? engine::Vec2{(*c)[0], (*c)[1]} : fallback;
}

engine::Vec3 TextVector3(std::string_view text, std::string_view key, engine::Vec3 fallback) {
    const auto c = ReadComponents<3>(text, key);
    return c ? engine::Vec3{(*c)[0], (*c)[1], (*c)[2]} : fallback;
}

engine::Vec4 TextVector4(std::string_view text, std::string_view key, engine::Vec4 fallback) {
    const auto c = ReadComponents<4>(text, key);
    return c ? engine::Vec4{(*c)[0], (*c)[1], (*c)[2], (*c)[3]} : fallback;
}

std::int32_t AttributeInt(std::optional<std::string_view> value, std::string_view key, std::int32_t fallback) {
    return ReadAttribute(value, key, fallback, "32-bit integer", Utility::ParseInt32);
}

float AttributeFloat(std::optional<std::string_view> value, std::string_view key, float fallback) {
    return ReadAttribute(value, key, fallback, "number", InvariantParse::Float);
}

double AttributeDouble(std::optional<std::string_view> value, std::string_view key, double fallback) {
    return ReadAttribute(value, key, fallback, "number", InvariantParse::Double);
}

bool AttributeBoolean(std::optional<std::string_view> value, std::string_view key, bool fallback) {
    return ReadAttribute(value, key, fallback, "boolean", Utility::ParseBoolean);
}

// The buffer belongs to the getter because the text from ChildText may view it; it must outlive
// the parse. The other child getters follow the same pattern.
std::int32_t GetChildInt(const TXMLElement& element, std::string_view key, std::int32_t fallback) {
    std::string buffer;
    return TextInt(ChildText(element, key, buffer), key, fallback);
}

std::int64_t GetChildLong(const TXMLElement& element, std::string_view key, std::int64_t fallback) {
    std::string buffer;
    return TextLong(ChildText(element, key, buffer), key, fallback);
}

float GetChildFloat(const TXMLElement& element, std::string_view key, float fallback) {
    std::string buffer;
    return TextFloat(ChildText(element, key, buffer), key, fallback);
}

bool GetChildBoolean(const TXMLElement& element, std::string_view key, bool fallback) {
    std::string buffer;
    return TextBoolean(ChildText(element, key, buffer), key, fallback);
}

engine::Vec2 GetChildVector2(const TXMLElement& element, std::string_view key, engine::Vec2 fallback) {
    std::string buffer;
    return TextVector2(ChildText(element, key, buffer), key, fallback);
}

engine::Vec3 GetChildVector3(const TXMLElement& element, std::string_view key, engine::Vec3 fallback) {
    std::string buffer;
    return TextVector3(ChildText(element, key, buffer), key, fallback);
}

engine::Vec4 GetChildVector4(const TXMLElement& element, std::string_view key, engine::Vec4 fallback) {
    std::string buffer;
    return TextVector4(ChildText(element, key, buffer), key, fallback);
}

// The raw value is passed on as a view of the element's own text, which is enough here since it is
// parsed before the call returns.
std::int32_t GetAttributeInt(const TXMLElement& element, std::string_view key, std::int32_t fallback) {
    return AttributeInt(element.FindAttribute(key), key, fallback);
}

float GetAttributeFloat(const TXMLElement& element, std::string_view key, float fallback) {
    return AttributeFloat(element.FindAttribute(key), key, fallback);
}

double GetAttributeDouble(const TXMLElement& element, std::string_view key, double fallback) {
    return AttributeDouble(element.FindAttribute(key), key, fallback);
}

bool GetAttributeBoolean(const TXMLElement& element, std::string_view key, bool fallback) {
    return AttributeBoolean(element.FindAttribute(key), key, fallback);
}

// Tries the language's child first, then the plain one. Each try looks only at the first child of
// its name, so an empty first child is passed over even if a later one of that name has text. The
// fallback is returned as given, without expanding line breaks.
std::optional<std::string> GetChildLocalizedText(const TXMLElement& element, std::string_view key,
                                                 std::optional<std::string> fallback,
                                                 std::optional<std::string_view> language) {
    // For the key Name and the language Korean this is Name_Korean. The interface language is
    // asked for on each call that names none, so a later change of it shows in the next read.
    const JoinedKey variant{key, "_", language ? *language : std::string_view(InterfaceLanguage::Get())};
    // ChildValue gives the text as written, so a string is made only for the text that is chosen.
    if (const std::optional<std::string_view> text = ChildValue(element, variant.view())) return ExpandLineBreaks(*text);
    if (const std::optional<std::string_view> text = ChildValue(element, key)) return ExpandLineBreaks(*text);
    return fallback;
}

std::map<std::string, std::string> GetAllChildLocalizedTexts(const TXMLElement& element, std::string_view key) {
    std::map<std::string, std::string> texts;
    // This entry is set whether or not the child exists, so callers can count on finding the key
    // "".
    texts[""] = element.GetChildText(key).value_or("");
    for (std::string_view language : Languages) {
        // An empty language child is stored as "" here, where GetChildLocalizedText would pass it
        // over. The joined key is a temporary that lasts for the lookup only, which is enough
        // because GetChildText returns a string of its own.
        if (auto text = element.GetChildText(JoinedKey{key, "_", language}.view())) {
            texts[std::string(language)] = std::move(*text);
        }
    }
    return texts;
}

}  // namespace SmartXmlNodeExtensions
