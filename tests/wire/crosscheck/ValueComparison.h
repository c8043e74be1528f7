/*
 * Walks one of our objects with the generated field visitor and reads the same field numbers from
 * a protobuf message through reflection, collecting differences as text. Each visited member is
 * first matched by number, repetition and C++ type, and only then are values read, because
 * protobuf's reflection aborts the program when a getter does not fit the field. A record inside
 * the object gets a comparison of its own with a longer path, and all of them append to the one
 * list the caller supplied. After the declared fields, the raw bytes of undeclared ones are
 * compared.
 */
#pragma once

#include "ReferenceFiller.h"
#include "WireFieldVisitors.h"

#include "net/schema/networkSerializer.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace crosscheck {

// Compares, field by field, one of our objects with a reference message that
// should hold the same values, and lists every difference by its path
// ("TPlayer.public.name"). A field that a side leaves out compares as its
// default, which both schemas share; presence is compared where our class can
// tell it (records, nullable strings, bytes).
class ValueComparison {
public:
    // The message and the list are held by reference and must outlive the comparison; the path is
    // a copy of its own, so nested comparisons can extend it freely.
    ValueComparison(const google::protobuf::Message& message, std::string path, std::vector<std::string>& differences)
        : message_(message), reflection_(*message.GetReflection()), path_(std::move(path)), differences_(differences) {}

    template <class T>
    void CompareObject(T& object) {
        VisitFields(object, *this);
        CompareKeptFields(object);
    }

    // Called by VisitFields for each declared member. The repetition check must come before
    // Compare, since the getters for single and repeated fields cannot be swapped. A mismatch is
    // recorded and the visit goes on, so one run reports several differences.
    template <class M>
    void operator()(uint32_t number, M& member) {
        const google::protobuf::FieldDescriptor* field = message_.GetDescriptor()->FindFieldByNumber(static_cast<int>(number));
        if (field == nullptr) {
            Differ(std::to_string(number), "the reference declares no such field");
        } else if (field->is_repeated() != IsList<M>::value) {
            Differ(field->name(), "a list on one side only");
        } else {
            Compare(*field, member);
        }
    }

private:
    // Tells lists from single members at compile time. A byte string is an optional around a
    // vector, so it counts as single, as it does in protobuf.
    template <class X>
    struct IsList : std::false_type {};
    template <class X>
    struct IsList<std::vector<X>> : std::true_type {};

    // With path "TPlayer" and field "public" the entry starts with "TPlayer.public: ".
    void Differ(const std::string& field, const std::string& what) {
        differences_.push_back(path_ + "." + field + ": " + what);
    }

    // An index of 0 or more is added to the name, so element 2 of a list shows as "name[2]", while
    // -1 adds nothing.
    template <class A, class B>
    void DifferValues(const google::protobuf::FieldDescriptor& field, int index, const A& ours, const B& theirs) {
        std::ostringstream text;
        text << "ours " << ours << ", reference " << theirs;
        Differ(field.name() + (index >= 0 ? "[" + std::to_string(index) + "]" : ""), text.str());
    }

    // The value of a scalar field, index -1 for a single one.
    template <class T>
    T Get(const google::protobuf::FieldDescriptor& field, int index) const {
        const google::protobuf::FieldDescriptor* f = &field;
        const bool single = index < 0;
        if constexpr (std::is_same_v<T, int32_t>) {
            return single ? reflection_.GetInt32(message_, f) : reflection_.GetRepeatedInt32(message_, f, index);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            return single ? reflection_.GetInt64(message_, f) : reflection_.GetRepeatedInt64(message_, f, index);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            return single ? reflection_.GetUInt32(message_, f) : reflection_.GetRepeatedUInt32(message_, f, index);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            return single ? reflection_.GetUInt64(message_, f) : reflection_.GetRepeatedUInt64(message_, f, index);
        } else if constexpr (std::is_same_v<T, bool>) {
            return single ? reflection_.GetBool(message_, f) : reflection_.GetRepeatedBool(message_, f, index);
        } else if constexpr (std::is_same_v<T, float>) {
            return single ? reflection_.GetFloat(message_, f) : reflection_.GetRepeatedFloat(message_, f, index);
        } else if constexpr (std::is_same_v<T, double>) {
            return single ? reflection_.GetDouble(message_, f) : reflection_.GetRepeatedDouble(message_, f, index);
        } else {
            // A type without a branch above fails to compile here instead of being read as a
            // string.
            static_assert(std::is_same_v<T, std::string>);
            return single ? reflection_.GetString(message_, f) : reflection_.GetRepeatedString(message_, f, index);
        }
    }

    // Strings and byte strings both end in the last branch, as protobuf holds both as
    // CPPTYPE_STRING. This check therefore cannot tell them apart, and the Compare overload for
    // bytes looks at the declared type itself.
    template <class T>
    static constexpr google::protobuf::FieldDescriptor::CppType CppTypeOf() {
        using F = google::protobuf::FieldDescriptor;
        if constexpr (std::is_same_v<T, int32_t> || std::is_enum_v<T>) {
            return F::CPPTYPE_INT32;  // the reference carries enumerations as int32
        } else if constexpr (std::is_same_v<T, int64_t>) {
            return F::CPPTYPE_INT64;
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            return F::CPPTYPE_UINT32;
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            return F::CPPTYPE_UINT64;
        } else if constexpr (std::is_same_v<T, bool>) {
            return F::CPPTYPE_BOOL;
        } else if constexpr (std::is_same_v<T, float>) {
            return F::CPPTYPE_FLOAT;
        } else if constexpr (std::is_same_v<T, double>) {
            return F::CPPTYPE_DOUBLE;
        } else if constexpr (std::is_base_of_v<WireObject, T>) {
            return F::CPPTYPE_MESSAGE;
        } else {
            return F::CPPTYPE_STRING;
        }
    }

    // Has to succeed before any value is read: a getter called on a field of another C++ type is a
    // fatal error in protobuf. The caller gives up on the field when this returns false.
    template <class T>
    bool SameType(const google::protobuf::FieldDescriptor& field) {
        if (field.cpp_type() != CppTypeOf<T>()) {
            Differ(field.name(), std::string("reference type ") + field.type_name());
            return false;
        }
        return true;
    }

    // A plain == would fail for equal NaNs, so these are compared by bits: 0x7FC00000 and
    // 0x7FC00001 are both NaN as floats but count as different. The unsigned type is chosen by
    // size because bit_cast needs both types equally large.
    template <class T>
    static bool Same(T ours, T theirs) {
        if constexpr (std::is_floating_point_v<T>) {
            // Negative zero is left out and comes back as 0; a NaN keeps its bits.
            return ours == theirs || (std::isnan(ours) && std::isnan(theirs) &&
                                      std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(ours) ==
                                          std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(theirs));
        } else {
            return ours == theirs;
        }
    }

    // Compares one value, either a single field (index -1) or a list element. Callers have already
    // checked the type and, for records and lists, presence or size.
    template <class T>
    void CompareElement(const google::protobuf::FieldDescriptor& field, int index, T& ours) {
        // Compared as numbers, so a value that the enumeration does not list is compared and
        // reported like any other.
        if constexpr (std::is_enum_v<T>) {
            auto value = static_cast<int32_t>(ours);
            int32_t theirs = Get<int32_t>(field, index);
            if (value != theirs) {
                DifferValues(field, index, value, theirs);
            }
        } else if constexpr (std::is_base_of_v<WireObject, T>) {
            const google::protobuf::Message& theirs =
                index < 0 ? reflection_.GetMessage(message_, &field) : reflection_.GetRepeatedMessage(message_, &field, index);
            const std::string ourName = networkSerializer::KeyName(networkSerializer::GetKeyImpl(typeid(T)));
            // The type check only shows that both sides are records. Going on into a different
            // record would match unrelated fields by number and bury the real cause under
            // follow-on differences.
            if (OurName(*theirs.GetDescriptor()) != ourName) {
                Differ(field.name(), "reference record " + OurName(*theirs.GetDescriptor()) + ", ours " + ourName);
                return;
            }
            std::string path = path_ + "." + field.name() + (index >= 0 ? "[" + std::to_string(index) + "]" : "");
            // The nested comparison writes into the same list, so its findings appear in visiting
            // order among the outer ones.
            ValueComparison(theirs, path, differences_).CompareObject(ours);
        } else {
            T theirs = Get<T>(field, index);
            if (!Same(ours, theirs)) {
                DifferValues(field, index, ours, theirs);
            }
        }
    }

    // Takes plain values, enumerations and strings that cannot be null. The overloads below for
    // pointers, optionals and vectors are a closer match for those members and win over this one.
    template <class T>
    void Compare(const google::protobuf::FieldDescriptor& field, T& ours) {
        if (SameType<T>(field)) {
            CompareElement(field, -1, ours);
        }
    }

    // Presence is compared first, because GetMessage on an unset field returns a default instance
    // and would hide a missing record. Null on our side and unset on the other count as equal.
    template <class R>
    void Compare(const google::protobuf::FieldDescriptor& field, std::unique_ptr<R>& ours) {
        if (!SameType<R>(field)) {
            return;
        }
        if (static_cast<bool>(ours) != reflection_.HasField(message_, &field)) {
            Differ(field.name(), ours ? "a record in ours only" : "a record in the reference only");
        } else if (ours) {
            CompareElement(field, -1, *ours);
        }
    }

    // An absent value and a present empty one differ, which is why HasField is asked before the
    // contents: GetString would give the default for an unset field. Building the string from
    // iterators lets one template serve text and bytes.
    template <class S>
    void CompareOptional(const google::protobuf::FieldDescriptor& field, const std::optional<S>& ours) {
        if (!SameType<std::string>(field)) {
            return;
        }
        if (ours.has_value() != reflection_.HasField(message_, &field)) {
            Differ(field.name(), ours ? "set in ours only" : "set in the reference only");
        } else if (ours && std::string(ours->begin(), ours->end()) != reflection_.GetString(message_, &field)) {
            Differ(field.name(), "different contents");
        }
    }

    void Compare(const google::protobuf::FieldDescriptor& field, std::optional<std::string>& ours) {
        CompareOptional(field, ours);
    }

    void Compare(const google::protobuf::FieldDescriptor& field, std::optional<std::vector<uint8_t>>& ours) {
        // Checked here because a string field would pass the C++ type check in CompareOptional.
        if (field.type() != google::protobuf::FieldDescriptor::TYPE_BYTES) {
            Differ(field.name(), std::string("reference type ") + field.type_name() + ", ours bytes");
            return;
        }
        CompareOptional(field, ours);
    }

    // Lists of different length are reported once, with both sizes, and their elements are not
    // compared. This also keeps every index below within both lists.
    template <class X>
    void Compare(const google::protobuf::FieldDescriptor& field, std::vector<X>& ours) {
        if (!SameType<X>(field)) {
            return;
        }
        const int size = reflection_.FieldSize(message_, &field);
        if (size != static_cast<int>(ours.size())) {
            Differ(field.name(), std::to_string(ours.size()) + " elements in ours, " + std::to_string(size) +
                                     " in the reference");
            return;
        }
        for (int i = 0; i < size; ++i) {
            CompareElement(field, i, ours[static_cast<size_t>(i)]);
        }
    }

    // Our kept fields against the fields that protobuf did not recognise. An
    // envelope's body is an extension on the reference's side and is compared
    // on its own.
    void CompareKeptFields(const WireObject& object) {
        std::vector<const google::protobuf::FieldDescriptor*> set;
        reflection_.ListFields(message_, &set);
        // ListFields also returns extensions that are set. One is enough to skip the check: our
        // side holds that field among its kept bytes, while protobuf does not count it as unknown,
        // so the two could not match.
        for (const google::protobuf::FieldDescriptor* field : set) {
            if (field->is_extension()) {
                return;
            }
        }
        std::string theirs;
        reflection_.GetUnknownFields(message_).SerializeToString(&theirs);
        // No extension object means no kept fields and compares as an empty string. The bytes are
        // compared as they stand, so the order of the kept fields counts too.
        const ExtensionData* kept = object.GetExtensionObject();
        std::string ours = kept == nullptr ? "" : std::string(kept->bytes.begin(), kept->bytes.end());
        if (ours != theirs) {
            Differ("<kept fields>", std::to_string(ours.size()) + " bytes in ours, " + std::to_string(theirs.size()) +
                                        " unrecognised by the reference");
        }
    }

    const google::protobuf::Message& message_;
    const google::protobuf::Reflection& reflection_;
    std::string path_;
    // Owned by the caller and shared by all nested comparisons; entries are only ever appended
    // here.
    std::vector<std::string>& differences_;
};

}  // namespace crosscheck
