#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
#include "data/SmartXmlNode.h"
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
        // Reads a plain field from the text of its first child, the
        // line-break escape expanded; raises DataFormatError on a bad text.
        std::function<void(Record&, std::string_view text, const std::string& key)> read;
        // Gives a levelled field the table of its parts, an empty one for none.
        std::function<void(Record&, std::span<const LevelledPart> parts, const std::string& key)> readLevelled;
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
    void ParseSmart(Record& record, const SmartXmlNode& node) const {
        // One visit of the children finds every field's: a record has far
        // fewer children than its type has fields. One bit per field, and
        // the first child of each plain field present, on the stack.
        std::array<std::uint64_t, kMaxFields / 64> present{};
        std::array<std::uint32_t, kMaxFields> firstChild;
        LevelledChildren levelled;
        for (std::size_t child = 0; child < node.ChildCount(); ++child) {
            const Binding binding = RememberedBindingOf(node.ChildName(child));
            if (binding.field == Binding::kNone) continue;
            const std::size_t field = binding.field;
            const bool seen = (present[field / 64] >> (field % 64) & 1) != 0;
            if (fields_[field].levelled) {
                levelled.list.push_back({binding.field, binding.kind, static_cast<std::uint32_t>(child)});
            } else if (!seen) {
                firstChild[field] = static_cast<std::uint32_t>(child);
            }
            present[field / 64] |= std::uint64_t{1} << (field % 64);
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const Field& field = fields_[i];
            const bool here = (present[i / 64] >> (i % 64) & 1) != 0;
            if (!here && !field.levelled) continue;
            try {
                if (field.levelled) {
                    field.readLevelled(record, here ? levelled.PartsOf(i, node) : std::span<const LevelledPart>(),
                                       field.key);
                } else {
                    std::string expanded;
                    field.read(record, WithLineBreaks(node.ChildText(firstChild[i]), expanded), field.key);
                }
            } catch (const DataFormatError&) {
                engine::Log::Warning("Failed to parse value " + field.key + " = " +
                                     node.GetChildText(field.key).value_or(""));
            }
        }
    }

private:
    // What a child name binds: a field, and for a levelled one which of its
    // three children it is.
    struct Binding {
        static constexpr std::uint16_t kNone = 0xFFFF;
        std::uint16_t field = kNone;
        LevelledPart::Kind kind = LevelledPart::Kind::Value;
    };

    // The children of the levelled fields present, in document order, and
    // the parts of one field made from them on request. The lists of the
    // thread are reused: a load reads thousands of records one by one.
    class LevelledChildren {
    public:
        struct Entry {
            std::uint16_t field;
            LevelledPart::Kind kind;
            std::uint32_t child;
        };

        LevelledChildren() : list(Take<Entry>()), parts_(Take<LevelledPart>()) {}
        ~LevelledChildren() {
            Give(std::move(list));
            Give(std::move(parts_));
        }
        LevelledChildren(const LevelledChildren&) = delete;
        LevelledChildren& operator=(const LevelledChildren&) = delete;

        std::span<const LevelledPart> PartsOf(std::size_t field, const SmartXmlNode& node) {
            parts_.clear();
            for (const Entry& entry : list) {
                if (entry.field == field) parts_.push_back(LevelledPart::Of(node, entry.child, entry.kind));
            }
            return parts_;
        }

        std::vector<Entry> list;

    private:
        template <class T>
        static std::vector<T>& Spare() {
            thread_local std::vector<T> spare;
            return spare;
        }
        template <class T>
        static std::vector<T> Take() {
            std::vector<T> taken = std::move(Spare<T>());
            taken.clear();
            return taken;
        }
        template <class T>
        static void Give(std::vector<T>&& given) {
            if (given.capacity() > Spare<T>().capacity()) Spare<T>() = std::move(given);
        }

        std::vector<LevelledPart> parts_;
    };

    // The binding of a child name, remembered per thread: the same names
    // come with every record.
    Binding RememberedBindingOf(std::string_view name) const {
        thread_local TextMemo<Binding> memo;
        return memo.Get(serial_, name, [this](std::string_view text) { return BindingOf(text); });
    }

    // Never 0, which TextMemo keeps for unused slots.
    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    // The field a child of that name belongs to, if any.
    Binding BindingOf(std::string_view name) const {
        if (const auto found = byKey_.find(name); found != byKey_.end()) {
            return {static_cast<std::uint16_t>(found->second), LevelledPart::Kind::Value};
        }
        for (const auto& [suffix, kind] : {std::pair{std::string_view("List"), LevelledPart::Kind::List},
                                           std::pair{std::string_view("Repeat"), LevelledPart::Kind::Repeat}}) {
            if (name.size() <= suffix.size() || !CaseInsensitive::Equal{}(name.substr(name.size() - suffix.size()), suffix)) {
                continue;
            }
            const auto found = byKey_.find(name.substr(0, name.size() - suffix.size()));
            if (found != byKey_.end() && fields_[found->second].levelled) {
                return {static_cast<std::uint16_t>(found->second), kind};
            }
        }
        return {};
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

// The value of one field from its child's text, `current` when the text
// gives none.
template <class Value>
Value Read(std::string_view text, const std::string& key, const Value& current) {
    using namespace SmartXmlNodeExtensions;
    if constexpr (std::same_as<Value, std::int32_t>) {
        return TextInt(text, key, current);
    } else if constexpr (std::same_as<Value, std::int64_t>) {
        return TextLong(text, key, current);
    } else if constexpr (std::same_as<Value, float>) {
        return TextFloat(text, key, current);
    } else if constexpr (std::same_as<Value, bool>) {
        return TextBoolean(text, key, current);
    } else if constexpr (std::is_enum_v<Value>) {
        return ParseEnum<Value>(text, current);
    } else if constexpr (std::same_as<Value, std::string> || std::same_as<Value, std::optional<std::string>> ||
                         std::same_as<Value, OptionalText> || IsDefaultedText<Value>::value) {
        return Value(std::string(text));
    } else if constexpr (std::same_as<Value, std::optional<DateTime>>) {
        const std::optional<DateTime> parsed = InvariantParse::Date(text);
        if (!parsed) throw DataFormatError("bad date \"" + std::string(text) + "\" in " + key);
        return parsed;
    } else if constexpr (std::same_as<Value, engine::Vec2>) {
        return TextVector2(text, key, current);
    } else if constexpr (std::same_as<Value, engine::Vec4>) {
        return TextVector4(text, key, current);
    } else {
        static_assert(std::same_as<Value, engine::Vec3>, "the binder cannot read fields of this type");
        return TextVector3(text, key, current);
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
        field.readLevelled = [member](Record& record, std::span<const LevelledPart> parts, const std::string& key) {
            record.*member = Value(parts, key, {});
        };
    } else {
        field.read = [member](Record& record, std::string_view text, const std::string& key) {
            Value& value = record.*member;
            value = FieldBinding::Read(text, key, value);
        };
    }
    return field;
}
