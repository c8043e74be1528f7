#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "app/core/UtilityText.h"
#include "data/CaseInsensitive.h"
#include "data/ConditionValue.h"
#include "data/DataFormatError.h"
#include "data/DefaultedText.h"
#include "data/OptionalText.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TextMemo.h"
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
//       {BindField<ResourceUnit>("skillHeroPrice", &ResourceUnit::skillHeroPrice), ...}};
//   fields.ParseSmart(unit, node);
template <class Record>
class FieldBinder {
public:
    struct Field {
        std::string key;
        // Levelled values are read from the children K, K + "List" and K + "Repeat".
        bool levelled = false;
        // Reads the field from the element; raises DataFormatError on a bad text.
        std::function<void(Record&, const TXMLElement&, const std::string& key)> read;
        // Gives a levelled field an empty table.
        std::function<void(Record&)> clear;
    };

    // The most fields one record type may bind.
    static constexpr std::size_t kMaxFields = 256;

    FieldBinder(std::initializer_list<std::vector<Field>> groups) : serial_(NextSerial()) {
        for (const std::vector<Field>& group : groups) {
            for (const Field& field : group) {
                byKey_.emplace(field.key, fields_.size());
                fields_.push_back(field);
            }
        }
        if (fields_.size() > kMaxFields) throw std::logic_error("a record type binds more than 256 fields");
    }

    // Reads every field from its child, each on its own: a field whose child
    // is absent (or, for numbers, flags, enumerations and vectors, empty)
    // keeps its current value, a text that does not parse is reported as a
    // warning and leaves the field as it was. A levelled field always gets a
    // new table, an empty one without children.
    void ParseSmart(Record& record, const TXMLElement& element) const {
        // A record has far fewer children than its type has fields: the
        // children name the fields to read. One bit per field, on the stack.
        std::array<std::uint64_t, kMaxFields / 64> present{};
        element.ForEachChildName([&](std::string_view name) {
            if (const std::optional<std::size_t> field = RememberedFieldOf(name)) present[*field / 64] |= std::uint64_t{1} << (*field % 64);
        });
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const Field& field = fields_[i];
            if ((present[i / 64] >> (i % 64) & 1) == 0) {
                if (field.levelled) field.clear(record);
                continue;
            }
            try {
                field.read(record, element, field.key);
            } catch (const DataFormatError&) {
                engine::Log::Warning("Failed to parse value " + field.key + " = " +
                                     element.GetChildText(field.key).value_or(""));
            }
        }
    }

private:
    // The field of a child name, remembered per thread: the same names come
    // with every record.
    std::optional<std::size_t> RememberedFieldOf(std::string_view name) const {
        thread_local TextMemo<std::optional<std::size_t>> memo;
        return memo.Get(serial_, name, [this](std::string_view text) { return FieldOf(text); });
    }

    // Never 0, which TextMemo keeps for unused slots.
    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    // The field a child of that name belongs to, if any.
    std::optional<std::size_t> FieldOf(std::string_view name) const {
        if (const auto found = byKey_.find(name); found != byKey_.end()) return found->second;
        for (std::string_view suffix : {std::string_view("List"), std::string_view("Repeat")}) {
            if (name.size() <= suffix.size() || !CaseInsensitive::Equal{}(name.substr(name.size() - suffix.size()), suffix)) {
                continue;
            }
            const auto found = byKey_.find(name.substr(0, name.size() - suffix.size()));
            if (found != byKey_.end() && fields_[found->second].levelled) return found->second;
        }
        return std::nullopt;
    }

    std::uint64_t serial_;
    std::vector<Field> fields_;
    std::unordered_map<std::string, std::size_t, CaseInsensitive::Hash, CaseInsensitive::Equal> byKey_;
};

namespace FieldBinding {

template <class T>
struct IsConditionValue : std::false_type {};
template <class T>
struct IsConditionValue<ConditionValue<T>> : std::true_type {};
template <class T>
struct IsDefaultedText : std::false_type {};
template <const char* Default>
struct IsDefaultedText<DefaultedText<Default>> : std::true_type {};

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
    } else if constexpr (IsDefaultedText<Value>::value) {
        std::optional<std::string> text = element.GetChildText(key);
        return text ? Value(std::move(*text)) : current;
    } else if constexpr (std::same_as<Value, std::optional<std::string>>) {
        return element.GetChildText(key, current);
    } else if constexpr (std::same_as<Value, OptionalText>) {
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
    typename FieldBinder<Record>::Field field;
    field.key = KeyOf(fieldName);
    field.levelled = FieldBinding::IsConditionValue<Value>::value;
    if constexpr (FieldBinding::IsConditionValue<Value>::value) {
        // Joined once here, not for every record.
        field.read = [member, listKey = field.key + "List", repeatKey = field.key + "Repeat"](
                         Record& record, const TXMLElement& element, const std::string& key) {
            record.*member = Value(element, key, listKey, repeatKey, {});
        };
        field.clear = [member](Record& record) { record.*member = Value(); };
    } else {
        field.read = [member](Record& record, const TXMLElement& element, const std::string& key) {
            Value& value = record.*member;
            if (element.HasChild(key)) value = FieldBinding::Read(element, key, value);
        };
    }
    return field;
}
