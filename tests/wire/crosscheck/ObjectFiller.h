/*
 * Fills an object of any schema class with random values by letting the generated VisitFields hand
 * each declared member to a visitor, which picks the matching Value overload by the member's type.
 * Records and lists of records lead back into Fill one level deeper, until the depth limit stops
 * them. The visitor also notes the field numbers it meets, so that the kept fields added
 * afterwards cannot clash with a declared one. All draws come from one shared RandomValues, so the
 * result depends on its state and on the order of the visits.
 */
#pragma once

#include "OurSchema.h"
#include "RandomValues.h"
#include "WireFieldVisitors.h"

#include "net/schema/networkSerializer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace crosscheck {

// Fills one of our objects with random values, any value our classes can hold
// (defaults included, so that leaving them out is exercised), enumerations
// with their members only, and now and then kept fields of numbers that the
// class does not declare.
class ObjectFiller {
public:
    // Both references are stored, so the schema and the random source must outlive the filler.
    ObjectFiller(const OurSchema& schema, RandomValues& random, int maxDepth)
        : schema_(schema), random_(random), maxDepth_(maxDepth) {}

    template <class T>
    void Fill(T& object, int depth = 0) {
        // A fresh visitor for each object, so a nested record's numbers do not mix with its
        // parent's. The visit has to finish before AddKeptFields, which needs the complete list.
        Fields fields{*this, depth, {}};
        VisitFields(object, fields);
        if (random_.Chance(0.25)) {
            AddKeptFields(object, fields.numbers);
        }
    }

private:
    struct Fields {
        ObjectFiller& filler;
        int depth;
        std::vector<uint32_t> numbers;

        template <class M>
        void operator()(uint32_t number, M& member) {
            numbers.push_back(number);
            filler.Value(member, depth);
        }
    };

    void Value(int32_t& value, int) { value = random_.Int32(); }
    void Value(int64_t& value, int) { value = random_.Int64(); }
    void Value(uint32_t& value, int) { value = random_.UInt32(); }
    void Value(uint64_t& value, int) { value = random_.UInt64(); }
    void Value(bool& value, int) { value = random_.Chance(0.5); }
    void Value(float& value, int) { value = random_.Float(); }
    void Value(double& value, int) { value = random_.Double(); }
    void Value(std::string& value, int) { value = random_.Text(); }
    // Absent in about three of ten cases. An absent string and a present empty one are different
    // values here, and the comparison tells them apart.
    void Value(std::optional<std::string>& value, int) {
        value = random_.Chance(0.3) ? std::nullopt : std::optional<std::string>(random_.Text());
    }
    void Value(std::optional<std::vector<uint8_t>>& value, int) {
        value = random_.Chance(0.3) ? std::nullopt : std::optional<std::vector<uint8_t>>(random_.Bytes());
    }
    // Picks among the members listed in the schema, found by the type's key name. The schema must
    // list the enumeration with at least one member: with three members the index is drawn from 0
    // to 2.
    template <class E>
        requires std::is_enum_v<E>
    void Value(E& value, int) {
        const OurEnum* enumeration =
            schema_.FindEnum(networkSerializer::KeyName(networkSerializer::GetKeyImpl(typeid(E))));
        std::vector<int32_t> values = enumeration->Values();
        value = static_cast<E>(values[static_cast<size_t>(random_.Between(0, static_cast<int>(values.size()) - 1))]);
    }
    // The depth check ends the recursion even for a class that contains itself. With maxDepth 2
    // the root is at 0, its records at 1 and theirs at 2, where every further record stays null.
    template <class R>
    void Value(std::unique_ptr<R>& record, int depth) {
        record.reset();
        if (depth < maxDepth_ && random_.Chance(0.6)) {
            record = std::make_unique<R>();
            Fill(*record, depth + 1);
        }
    }
    // Gives zero to three elements. At the depth limit a list of records stays empty, while a list
    // of plain values is still filled.
    template <class X>
    void Value(std::vector<X>& list, int depth) {
        list.clear();
        constexpr bool isRecord = std::is_base_of_v<WireObject, X>;
        if (isRecord && depth >= maxDepth_) {
            return;
        }
        for (int n = random_.Between(0, 3); n > 0; --n) {
            if constexpr (isRecord) {
                // The new element is filled in place; the list does not grow again until Fill
                // returns, so the reference stays valid.
                Fill(list.emplace_back(), depth + 1);
            } else {
                Value(list.emplace_back(), depth);
            }
        }
    }

    // Writes one or two raw fields whose numbers the class does not declare. The draw repeats
    // until it hits a free number, so a class must leave at least one of 1 to 99 undeclared. Both
    // fields may get the same number.
    void AddKeptFields(WireObject& object, const std::vector<uint32_t>& declared) {
        ProtoWriter writer;
        for (int n = random_.Between(1, 2); n > 0; --n) {
            uint32_t number = 0;
            do {
                // Below every extension range of the reference (the envelope's bodies start at 100).
                number = static_cast<uint32_t>(random_.Between(1, 99));
            } while (std::find(declared.begin(), declared.end(), number) != declared.end());
            // One case for each wire type that is not a group. The values are written even when
            // they are zero, since no default rule applies to an undeclared field.
            switch (random_.Between(0, 3)) {
            case 0:
                writer.WriteFieldHeader(number, WireType::Varint);
                writer.WriteUInt64(random_.UInt64());
                break;
            case 1:
                writer.WriteFieldHeader(number, WireType::Fixed32);
                writer.WriteFloat(random_.Float());
                break;
            case 2:
                writer.WriteFieldHeader(number, WireType::Fixed64);
                writer.WriteDouble(random_.Double());
                break;
            default:
                writer.WriteFieldHeader(number, WireType::LengthDelimited);
                writer.WriteBytes(random_.Bytes());
                break;
            }
        }
        // Replaces the kept bytes as a whole and does not append to them.
        object.GetExtensionObject(true)->bytes = writer.TakeBytes();
    }

    const OurSchema& schema_;
    RandomValues& random_;
    int maxDepth_;
};

}  // namespace crosscheck
