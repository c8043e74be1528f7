#include "data/SmartXmlNodeExtensions.h"

#include <vector>

#include "app/core/UtilityNumber.h"
#include "data/DataFormatError.h"
#include "data/InterfaceLanguage.h"
#include "data/InvariantParse.h"
#include "data/JoinedKey.h"

namespace SmartXmlNodeExtensions {

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view key, std::string_view text) {
    throw DataFormatError("bad " + std::string(what) + " \"" + std::string(text) + "\" in " + std::string(key));
}

// A child's text, or none for a missing child or an empty text.
std::optional<std::string> ChildValue(const TXMLElement& element, std::string_view key) {
    std::optional<std::string> text = element.GetChildText(key);
    if (text && text->empty()) return std::nullopt;
    return text;
}

template <class Value, class Parse>
Value ReadChild(const TXMLElement& element, std::string_view key, Value fallback, std::string_view what,
                Parse parse) {
    const std::optional<std::string> text = ChildValue(element, key);
    if (!text) return fallback;
    const std::optional<Value> value = parse(*text);
    if (!value) Fail(what, key, *text);
    return *value;
}

template <class Value, class Parse>
Value ReadAttribute(const TXMLElement& element, std::string_view key, Value fallback, std::string_view what,
                    Parse parse) {
    const std::optional<std::string_view> raw = element.FindAttribute(key);
    if (!raw) return fallback;
    // Numbers and flags almost never hold the line-break escape: the value
    // is parsed where it stands unless it does.
    std::string expanded;
    std::string_view text = *raw;
    if (text.find('\\') != std::string_view::npos) text = expanded = ExpandLineBreaks(text);
    const std::optional<Value> value = parse(text);
    if (!value) Fail(what, key, text);
    return *value;
}

// The first `count` comma-separated floats of the child's text.
std::optional<std::vector<float>> ReadComponents(const TXMLElement& element, std::string_view key,
                                                 std::size_t count) {
    const std::optional<std::string> text = ChildValue(element, key);
    if (!text) return std::nullopt;
    std::vector<float> components;
    std::string_view rest = *text;
    while (components.size() < count) {
        const std::size_t comma = rest.find(',');
        const std::optional<float> value = InvariantParse::Float(rest.substr(0, comma));
        if (!value) Fail("vector", key, *text);
        components.push_back(*value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (components.size() < count) Fail("vector", key, *text);
    return components;
}

}  // namespace

std::int32_t GetChildInt(const TXMLElement& element, std::string_view key, std::int32_t fallback) {
    return ReadChild(element, key, fallback, "32-bit integer", Utility::ParseInt32);
}

std::int64_t GetChildLong(const TXMLElement& element, std::string_view key, std::int64_t fallback) {
    return ReadChild(element, key, fallback, "64-bit integer", Utility::ParseInt64);
}

float GetChildFloat(const TXMLElement& element, std::string_view key, float fallback) {
    return ReadChild(element, key, fallback, "number", InvariantParse::Float);
}

bool GetChildBoolean(const TXMLElement& element, std::string_view key, bool fallback) {
    return ReadChild(element, key, fallback, "boolean", Utility::ParseBoolean);
}

engine::Vec2 GetChildVector2(const TXMLElement& element, std::string_view key, engine::Vec2 fallback) {
    const auto c = ReadComponents(element, key, 2);
    return c ? engine::Vec2{(*c)[0], (*c)[1]} : fallback;
}

engine::Vec3 GetChildVector3(const TXMLElement& element, std::string_view key, engine::Vec3 fallback) {
    const auto c = ReadComponents(element, key, 3);
    return c ? engine::Vec3{(*c)[0], (*c)[1], (*c)[2]} : fallback;
}

std::int32_t GetAttributeInt(const TXMLElement& element, std::string_view key, std::int32_t fallback) {
    return ReadAttribute(element, key, fallback, "32-bit integer", Utility::ParseInt32);
}

float GetAttributeFloat(const TXMLElement& element, std::string_view key, float fallback) {
    return ReadAttribute(element, key, fallback, "number", InvariantParse::Float);
}

double GetAttributeDouble(const TXMLElement& element, std::string_view key, double fallback) {
    return ReadAttribute(element, key, fallback, "number", InvariantParse::Double);
}

bool GetAttributeBoolean(const TXMLElement& element, std::string_view key, bool fallback) {
    return ReadAttribute(element, key, fallback, "boolean", Utility::ParseBoolean);
}

std::optional<std::string> GetChildLocalizedText(const TXMLElement& element, std::string_view key,
                                                 std::optional<std::string> fallback,
                                                 std::optional<std::string_view> language) {
    const JoinedKey variant{key, "_", language ? *language : std::string_view(InterfaceLanguage::Get())};
    if (std::optional<std::string> text = ChildValue(element, variant.view())) return text;
    if (std::optional<std::string> text = ChildValue(element, key)) return text;
    return fallback;
}

std::map<std::string, std::string> GetAllChildLocalizedTexts(const TXMLElement& element, std::string_view key) {
    std::map<std::string, std::string> texts;
    texts[""] = element.GetChildText(key).value_or("");
    for (std::string_view language : Languages) {
        if (auto text = element.GetChildText(JoinedKey{key, "_", language}.view())) {
            texts[std::string(language)] = std::move(*text);
        }
    }
    return texts;
}

}  // namespace SmartXmlNodeExtensions
