/*
 * Walks the fields of a protobuf message by reflection and gives them random values within the
 * limits of our schema. Fill looks up our class for the message and hands each field that both
 * sides declare to FillField, which decides whether and how often it is set; SetValue then draws
 * the value and calls Fill again for nested records. The flag anyValue travels along this path: it
 * is true where our writer emits the field whatever it holds, and false where the default has to
 * be avoided.
 */
#include "ReferenceFiller.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>

#include <stdexcept>

namespace crosscheck {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Cuts the text up to the first dot, which fits a package name of a single part:
// "pkg.JoinRoom.Result" becomes "JoinRoom.Result". Without a dot, find gives npos, npos + 1 wraps
// to 0 and the whole name is returned.
std::string OurName(const Descriptor& message) {
    const std::string& full = message.full_name();
    return full.substr(full.find('.') + 1);
}

void ReferenceFiller::Fill(Message& message, int depth) {
    const Descriptor& descriptor = *message.GetDescriptor();
    const OurClass* ours = schema_.FindClass(OurName(descriptor));
    if (ours == nullptr) {
        throw std::logic_error(OurName(descriptor) + " is not a class of our schema");
    }
    for (int i = 0; i < descriptor.field_count(); ++i) {
        const FieldDescriptor& field = *descriptor.field(i);
        // A field that only the reference declares is left to the schema comparison.
        if (const OurField* ourField = ours->Field(static_cast<uint32_t>(field.number()))) {
            FillField(message, field, *ourField, depth);
        }
    }
    // Nested records come through here too, so each of them has its own chance of unknown fields.
    if (policy_.unknownFields && random_.Chance(0.25)) {
        AddUnknownFields(message);
    }
}

void ReferenceFiller::FillField(Message& message, const FieldDescriptor& field, const OurField& ours, int depth) {
    const bool isRecord = field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
    // This stops the recursion for classes that contain themselves. With maxDepth 3 the outer
    // message has depth 0 and records are filled at depths 1 to 3; a message at depth 3 gets no
    // records. The test comes first, so it holds for lists and always-written fields as well.
    if (isRecord && depth >= policy_.maxDepth) {
        return;
    }
    if (field.is_repeated()) {
        // Our writer emits every element, whatever its value.
        for (int n = random_.Between(policy_.minElements, policy_.maxElements); n > 0; --n) {
            SetValue(message, field, ours, true, depth);
        }
        return;
    }
    // An always-written field may hold its default, because our writer emits it anyway. An
    // optional one is either absent or set to something other than its default.
    if (ours.always) {
        SetValue(message, field, ours, true, depth);
    } else if (random_.Chance(policy_.presence)) {
        SetValue(message, field, ours, false, depth);
    }
}

// Draws until the value may be written. The default is cast to T first, so that both sides are
// compared in the type of the field. NaN differs from everything, itself included, and is
// therefore accepted at once.
template <class T>
T ReferenceFiller::NonDefault(T (RandomValues::*draw)(), const OurField& ours, bool anyValue) {
    const auto omittedAt = static_cast<T>(ours.OmittedAt());
    for (;;) {
        T value = (random_.*draw)();
        // For floating point, != also keeps negative zero away from a default of 0.
        if (anyValue || value != omittedAt) {
            return value;
        }
    }
}

// Picks among the listed members and redraws the omitted one. The type must name an enumeration of
// our schema, and unless anyValue is set it needs a member other than the default, or the loop
// would not end.
int32_t ReferenceFiller::EnumValue(const OurField& ours, bool anyValue) {
    const OurEnum* enumeration = schema_.FindEnum(ours.type);
    std::vector<int32_t> values = enumeration->Values();
    for (;;) {
        int32_t value = values[static_cast<size_t>(random_.Between(0, static_cast<int>(values.size()) - 1))];
        if (anyValue || value != static_cast<int32_t>(ours.OmittedAt())) {
            return value;
        }
    }
}

void ReferenceFiller::SetValue(Message& message, const FieldDescriptor& field, const OurField& ours, bool anyValue,
                               int depth) {
    const Reflection& reflection = *message.GetReflection();
    const bool repeated = field.is_repeated();
    switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
        // The reference declares enumerations as int32, so only our schema tells them from plain
        // numbers.
        int32_t value = ours.kind == "enum" ? EnumValue(ours, anyValue) : NonDefault(&RandomValues::Int32, ours, anyValue);
        repeated ? reflection.AddInt32(&message, &field, value) : reflection.SetInt32(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
        int64_t value = NonDefault(&RandomValues::Int64, ours, anyValue);
        repeated ? reflection.AddInt64(&message, &field, value) : reflection.SetInt64(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
        uint32_t value = NonDefault(&RandomValues::UInt32, ours, anyValue);
        repeated ? reflection.AddUInt32(&message, &field, value) : reflection.SetUInt32(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
        uint64_t value = NonDefault(&RandomValues::UInt64, ours, anyValue);
        repeated ? reflection.AddUInt64(&message, &field, value) : reflection.SetUInt64(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_BOOL: {
        // Where the default must be avoided, true is the only value left besides the zero default.
        bool value = anyValue ? random_.Chance(0.5) : true;
        repeated ? reflection.AddBool(&message, &field, value) : reflection.SetBool(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
        float value = NonDefault(&RandomValues::Float, ours, anyValue);
        repeated ? reflection.AddFloat(&message, &field, value) : reflection.SetFloat(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
        double value = NonDefault(&RandomValues::Double, ours, anyValue);
        repeated ? reflection.AddDouble(&message, &field, value) : reflection.SetDouble(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        std::string value;
        if (field.type() == FieldDescriptor::TYPE_BYTES) {
            std::vector<uint8_t> bytes = random_.Bytes();  // an empty array is written too
            value.assign(bytes.begin(), bytes.end());
        } else {
            // An empty text is redrawn only for a single string that our writer leaves out when
            // empty; list elements, always-written and nullable strings may be empty.
            do {
                value = random_.Text();
            } while (value.empty() && !anyValue && !ours.nullable);
        }
        repeated ? reflection.AddString(&message, &field, value) : reflection.SetString(&message, &field, value);
        return;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
        // Adding or requesting the nested message already makes it present, so it is encoded as an
        // empty record even if Fill sets none of its fields.
        Fill(repeated ? *reflection.AddMessage(&message, &field) : *reflection.MutableMessage(&message, &field),
             depth + 1);
        return;
    case FieldDescriptor::CPPTYPE_ENUM:
        break;
    }
    throw std::logic_error("the reference carries enumerations as int32, not " + field.full_name());
}

// Adds one or two fields, each with a random wire type: varint, fixed 32-bit, fixed 64-bit or
// length-delimited. Numbers that the class declares or reserves for extensions are redrawn, so the
// class must leave one free from 1 to 99. Both fields may get the same number, which an unknown
// field set allows.
void ReferenceFiller::AddUnknownFields(Message& message) {
    const Descriptor& descriptor = *message.GetDescriptor();
    google::protobuf::UnknownFieldSet& unknown = *message.GetReflection()->MutableUnknownFields(&message);
    for (int n = random_.Between(1, 2); n > 0; --n) {
        int number = 0;
        do {
            number = random_.Between(1, 99);
        } while (descriptor.FindFieldByNumber(number) != nullptr || descriptor.IsExtensionNumber(number));
        switch (random_.Between(0, 3)) {
        case 0:
            unknown.AddVarint(number, random_.UInt64());
            break;
        case 1:
            unknown.AddFixed32(number, random_.UInt32());
            break;
        case 2:
            unknown.AddFixed64(number, random_.UInt64());
            break;
        default: {
            std::vector<uint8_t> bytes = random_.Bytes();
            unknown.AddLengthDelimited(number, std::string(bytes.begin(), bytes.end()));
            break;
        }
        }
    }
}

}  // namespace crosscheck
