#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/ConditionValue.h"
#include "data/DataFormatError.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TXMLElement.h"
#include "engine/Math.h"
#include "engine/Log.h"

// The child name a record field is written under: "id" is "ID", any other
// name has its first letter upper-cased ("unitID" is UnitID).
std::string KeyOf(std::string_view fieldName);

// The fields of one record type that are read from the children named after
// them, declared once per type in place of reflection:
//
//   static const FieldBinder<ResourceUnit> fields{
//       BindField<ResourceUnit>("skillHeroPrice", &ResourceUnit::skillHeroPrice), ...};
//   fields.ParseSmart(unit, node);
template <class Record>
class FieldBinder {
public:
    struct Field {
        std::string key;
        // Reads the field from the element; raises DataFormatError on a bad text.
        std::function<void(Record&, const TXMLElement&, const std::string& key)> read;
    };

    FieldBinder(std::initializer_list<std::vector<Field>> groups) {
        for (const std::vector<Field>& group : groups) fields_.insert(fields_.end(), group.begin(), group.end());
    }

    // Reads every field from its child, each on its own: a field whose child
    // is absent (or, for numbers, flags, enumerations and vectors, empty)
    // keeps its current value, a text that does not parse is reported as a
    // warning and leaves the field as it was.
    void ParseSmart(Record& record, const TXMLElement& element) const {
        for (const Field& field : fields_) {
            try {
                field.read(record, element, field.key);
            } catch (const DataFormatError&) {
                engine::Log::Warning("Failed to parse value " + field.key + " = " +
                                     element.GetChildText(field.key).value_or(""));
            }
        }
    }

private:
    std::vector<Field> fields_;
};

namespace FieldBinding {

template <class T>
struct IsConditionValue : std::false_type {};
template <class T>
struct IsConditionValue<ConditionValue<T>> : std::true_type {};

// The value of one field from the child `key`, `current` when there is none.
template <class Value>
Value Read(const TXMLElement& element, const std::string& key, const Value& current) {
    using namespace SmartXmlNodeExtensions;
    if constexpr (std::same_as<Value, std::int32_t>) {
        return GetChildInt(element, key, current);
    } else if constexpr (std::same_as<Value, std::int64_t>) {
        return GetChildLong(element, key, current);
    } else if constexpr (std::same_as<Value, float>) {
        return GetChildFloat(element, key, current);
    } else if constexpr (std::same_as<Value, bool>) {
        return GetChildBoolean(element, key, current);
    } else if constexpr (std::is_enum_v<Value>) {
        return GetChildEnum(element, key, current);
    } else if constexpr (std::same_as<Value, std::string>) {
        return element.GetChildText(key, current).value_or(current);
    } else if constexpr (std::same_as<Value, std::optional<std::string>>) {
        return element.GetChildText(key, current);
    } else if constexpr (std::same_as<Value, std::optional<DateTime>>) {
        const std::string text = element.GetChildText(key).value_or("");
        const std::optional<DateTime> parsed = InvariantParse::Date(text);
        if (!parsed) throw DataFormatError("bad date \"" + text + "\" in " + key);
        return parsed;
    } else if constexpr (std::same_as<Value, engine::Vec2>) {
        return GetChildVector2(element, key, current);
    } else {
        static_assert(std::same_as<Value, engine::Vec3>, "the binder cannot read fields of this type");
        return GetChildVector3(element, key, current);
    }
}

}  // namespace FieldBinding

// One bindable field of Record, which may be declared on a base of Record.
// A levelled value is always replaced by a table over its children, also
// when there are none, so that it answers its default.
template <class Record, class Owner, class Value>
    requires std::derived_from<Record, Owner>
typename FieldBinder<Record>::Field BindField(std::string_view fieldName, Value Owner::*member) {
    return {KeyOf(fieldName), [member](Record& record, const TXMLElement& element, const std::string& key) {
                Value& field = record.*member;
                if constexpr (FieldBinding::IsConditionValue<Value>::value) {
                    field = Value(element, key, {});
                } else if (element.GetChild(key)) {
                    field = FieldBinding::Read(element, key, field);
                }
            }};
}
