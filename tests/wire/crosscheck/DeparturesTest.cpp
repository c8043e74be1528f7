// Where our rules depart from protobuf's on purpose, shown for every field
// that a rule concerns, so that a departure is a stated choice and not an
// accident. Our reader refuses a bool other than 0 or 1, an unlisted
// enumeration value and a group, all of which protobuf accepts; it joins the
// occurrences of a bytes field where protobuf keeps the last; and it reads an
// integer sent as a fixed-width value, which protobuf sets aside as an
// unrecognised field.
#include "CrossCheck.h"

#include "net/schema/WireError.h"

#include <google/protobuf/unknown_field_set.h>

#include <functional>
#include <type_traits>

namespace {

using crosscheck::DecodeOurs;
using crosscheck::Hex;
using crosscheck::NewReference;
using crosscheck::OurClass;
using crosscheck::OurField;
using crosscheck::OurSchema;
using google::protobuf::Message;

// Seven bits go into each byte, lowest first, with the top bit set while more follow: 300 gives AC
// 02. The last push stands outside the loop, so 0 still takes one byte.
std::string Varint(uint64_t value) {
    std::string bytes;
    while (value >= 0x80) {
        bytes.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<char>(value));
    return bytes;
}

// The wire type fills the low three bits and the field number the bits above. The number is
// widened before the shift so that a large one loses no bits.
std::string Header(uint32_t number, WireType type) {
    return Varint((uint64_t{number} << 3) | static_cast<uint8_t>(type));
}

// Writes the low size bytes of value, lowest first: 7 with size 4 gives 07 00 00 00. The size must
// not exceed 8, since a shift by 64 bits is undefined.
std::string LittleEndian(uint64_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    }
    return bytes;
}

// Calls inspect with each field of ours that passes the filter, with the class
// it belongs to and its reference message.
void ForEachField(const std::function<bool(const OurField&)>& filter,
                  const std::function<void(const std::string&, const OurClass&, const OurField&,
                                           const google::protobuf::Descriptor&)>& inspect) {
    for (const auto& [name, cls] : OurSchema::Get().Classes()) {
        const google::protobuf::Descriptor* reference = wire_reference_test::FindReferenceMessage(name);
        if (reference == nullptr) {
            continue;  // reported by the schema agreement
        }
        for (const OurField& field : cls.fields) {
            if (filter(field)) {
                // Failures inside inspect carry the class and field name, which the shared test
                // bodies don't print themselves.
                SCOPED_TRACE(name + "." + field.name);
                inspect(name, cls, field, *reference);
            }
        }
    }
}

// The check is an EXPECT because an ASSERT can't return from a function with a result. A failed
// parse therefore still hands the message back, and the caller goes on with it.
std::unique_ptr<Message> ParseReference(const google::protobuf::Descriptor& type, const std::string& bytes) {
    std::unique_ptr<Message> message = NewReference(type);
    EXPECT_TRUE(message->ParseFromString(bytes)) << Hex(bytes);
    return message;
}

// The kind of WireError that our reader throws for bytes, nullopt when it reads them.
std::optional<WireErrorKind> OurRefusal(int32_t key, const std::string& bytes) {
    // Only WireError counts as a refusal; another exception passes through and fails the test.
    // When the bytes are read, nullopt equals no kind, so the callers' EXPECT_EQ fails as well.
    try {
        DecodeOurs(key, bytes);
    } catch (const WireError& error) {
        return error.Kind();
    }
    return std::nullopt;
}

// Hands the member of field number of object to inspect.
template <class F>
void WithMember(int32_t key, WireObject& object, uint32_t number, F inspect) {
    // The number is compared at run time, so inspect is compiled for the member types of every
    // class, and callers narrow the type with if constexpr. When no member has the number, inspect
    // is never called; callers therefore start from a value that can't pass their check.
    crosscheck::WithClassOfKey(key, [&]<class T>(std::type_identity<T>) {
        auto visitor = [&](uint32_t n, auto& member) {
            if (n == number) {
                inspect(member);
            }
        };
        crosscheck::VisitFields(static_cast<T&>(object), visitor);
    });
}

TEST(CrossCheckDepartures, OursRefusesABoolOtherThanZeroOrOneWhichProtobufReadsAsTrue) {
    int fields = 0;
    // Repeated fields are left out because GetBool reads only singular ones.
    ForEachField([](const OurField& f) { return f.type == "bool" && !f.repeated; },
                 [&](const std::string&, const OurClass& cls, const OurField& field, const auto& reference) {
                     // 2 is the smallest varint that is neither false nor true.
                     const std::string bytes = Header(field.number, WireType::Varint) + Varint(2);
                     std::unique_ptr<Message> message = ParseReference(reference, bytes);
                     EXPECT_TRUE(message->GetReflection()->GetBool(*message, reference.FindFieldByNumber(field.number)));
                     EXPECT_EQ(OurRefusal(cls.key, bytes), WireErrorKind::Malformed);
                     ++fields;
                 });
    // Without this check the test would pass having compared nothing if the filter stopped
    // matching.
    EXPECT_GT(fields, 0);
}

// Counts up from 0 to the first gap: members 0, 1 and 3 give 2. The result is never negative.
int32_t FirstNonMember(const crosscheck::OurEnum& enumeration) {
    int32_t value = 0;
    while (enumeration.IsMember(value)) {
        ++value;
    }
    return value;
}

TEST(CrossCheckDepartures, OursRefusesAnUnlistedEnumerationValueWhichProtobufKeeps) {
    int fields = 0;
    ForEachField([](const OurField& f) { return f.kind == "enum"; },
                 [&](const std::string&, const OurClass& cls, const OurField& field, const auto& reference) {
                     const int32_t value = FirstNonMember(*OurSchema::Get().FindEnum(field.type));
                     // Widening through int64_t follows protobuf's encoding of enumeration values,
                     // where a negative one is sign-extended to ten bytes. A repeated field gets
                     // the same bytes, as one unpacked element.
                     const std::string bytes = Header(field.number, WireType::Varint) +
                                               Varint(static_cast<uint64_t>(static_cast<int64_t>(value)));
                     std::unique_ptr<Message> message = ParseReference(reference, bytes);
                     const auto* descriptor = reference.FindFieldByNumber(field.number);
                     const auto& reflection = *message->GetReflection();
                     // Reflection checks the declared type, so these getters need the reference to
                     // declare the field as int32 and not as an enumeration. Repeated fields have
                     // a getter of their own, and index 0 is the single element sent.
                     EXPECT_EQ(field.repeated ? reflection.GetRepeatedInt32(*message, descriptor, 0)
                                              : reflection.GetInt32(*message, descriptor),
                               value);
                     EXPECT_EQ(OurRefusal(cls.key, bytes), WireErrorKind::NotAMember);
                     ++fields;
                 });
    EXPECT_GT(fields, 0);
}

TEST(CrossCheckDepartures, OursJoinsTheOccurrencesOfABytesFieldWhereProtobufKeepsTheLast) {
    int fields = 0;
    ForEachField([](const OurField& f) { return f.kind == "bytes"; },
                 [&](const std::string&, const OurClass& cls, const OurField& field, const auto& reference) {
                     const std::string header = Header(field.number, WireType::LengthDelimited);
                     // The same field is sent twice, each time with length 2, so the reading
                     // "abcd" can only come from joining both and "cd" from keeping the last.
                     const std::string bytes = header + Varint(2) + "ab" + header + Varint(2) + "cd";
                     std::unique_ptr<Message> message = ParseReference(reference, bytes);
                     EXPECT_EQ(message->GetReflection()->GetString(*message, reference.FindFieldByNumber(field.number)),
                               "cd");
                     std::unique_ptr<WireObject> object = DecodeOurs(cls.key, bytes);
                     // The starting text survives if the member has another type or isn't found,
                     // and an unset member gives "<null>", so a failure tells these cases apart.
                     std::string ours = "<not bytes>";
                     WithMember(cls.key, *object, field.number, [&](auto& member) {
                         if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::optional<std::vector<uint8_t>>>) {
                             ours = member ? std::string(member->begin(), member->end()) : "<null>";
                         }
                     });
                     EXPECT_EQ(ours, "abcd");
                     ++fields;
                 });
    EXPECT_GT(fields, 0);
}

TEST(CrossCheckDepartures, OursReadsAnIntegerSentAsAFixedWidthValueWhichProtobufSetsAside) {
    int fields = 0;
    // Matching on "int" within the type name takes in signed and unsigned types of each width,
    // while bool and floating-point scalars drop out.
    auto isInteger = [](const OurField& f) {
        return f.kind == "scalar" && !f.repeated && f.type.find("int") != std::string::npos;
    };
    ForEachField(isInteger, [&](const std::string&, const OurClass& cls, const OurField& field, const auto& reference) {
        // Both widths are sent to each field, whatever its own size, so a 32-bit integer must also
        // be read from eight bytes.
        for (auto [type, size] : {std::pair{WireType::Fixed32, 4}, std::pair{WireType::Fixed64, 8}}) {
            const std::string bytes = Header(field.number, type) + LittleEndian(7, size);
            std::unique_ptr<Message> message = ParseReference(reference, bytes);
            // Protobuf leaves the declared field unset and keeps the value as one unknown field,
            // which shows that it was set aside and not lost.
            EXPECT_FALSE(message->GetReflection()->HasField(*message, reference.FindFieldByNumber(field.number)));
            EXPECT_EQ(message->GetReflection()->GetUnknownFields(*message).field_count(), 1);
            std::unique_ptr<WireObject> object = DecodeOurs(cls.key, bytes);
            // Starts at 0, unlike the 7 sent, so a member that is skipped or isn't a plain integer
            // fails the check below.
            int64_t ours = 0;
            WithMember(cls.key, *object, field.number, [&](auto& member) {
                if constexpr (std::is_integral_v<std::decay_t<decltype(member)>>) {
                    ours = static_cast<int64_t>(member);
                }
            });
            EXPECT_EQ(ours, 7) << Hex(bytes);
        }
        // Counted once per field, after both widths.
        ++fields;
    });
    EXPECT_GT(fields, 0);
}

TEST(CrossCheckDepartures, OursRefusesAGroupWhichProtobufSetsAside) {
    // Loops over classes and not fields, because the group uses a number that no class declares.
    for (const auto& [name, cls] : OurSchema::Get().Classes()) {
        SCOPED_TRACE(name);
        const google::protobuf::Descriptor* reference = wire_reference_test::FindReferenceMessage(name);
        if (reference == nullptr) {
            continue;
        }
        // 99 is below every extension range and above every declared number.
        ASSERT_EQ(reference->FindFieldByNumber(99), nullptr);
        // 3 opens a group and 4 closes it in protobuf's wire format. With number 99 the bytes are
        // 9B 06 9C 06: an empty group, properly closed, so protobuf has no reason to reject it.
        const std::string bytes = Header(99, WireType{3}) + Header(99, WireType{4});
        std::unique_ptr<Message> message = ParseReference(*reference, bytes);
        // The opening and closing tags together make one unknown field, so a count of 1 shows that
        // protobuf took them as a pair.
        EXPECT_EQ(message->GetReflection()->GetUnknownFields(*message).field_count(), 1);
        EXPECT_EQ(OurRefusal(cls.key, bytes), WireErrorKind::WrongWireType);
    }
}

}  // namespace
