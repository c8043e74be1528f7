// Our schema (WireSchema.json) and the hand-written reference (the protoc
// descriptors) must agree on every type: the key table, the members of every
// enumeration, and per class every field's number, name, type, repetition
// and non-zero default.
#include "CrossCheck.h"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using crosscheck::OurField;
using crosscheck::OurName;
using crosscheck::OurSchema;
using crosscheck::PerClass;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;

// Gives null when the reference has no enumeration of that name; the callers turn that into a test
// failure.
const EnumDescriptor* FindReferenceEnum(const std::string& name) {
    wire_reference_test::FindReferenceMessage("Packet");  // links the reference's files in
    return DescriptorPool::generated_pool()->FindEnumTypeByName("wire_reference." + name);
}

// The key tables are compared unsorted, because a type's position matters there. The second
// comparison sorts both lists, so it checks only that the names are the same; a name listed twice
// on one side still fails.
TEST(CrossCheckSchema, BothNameTheSameTypesInKeyOrder) {
    EXPECT_EQ(OurSchema::Get().Keys(), wire_reference_test::KeyedTypeNames());
    std::vector<std::string> reference = wire_reference_test::ReferenceTypeNames();
    std::vector<std::string> ours = OurSchema::Get().Keys();
    std::sort(reference.begin(), reference.end());
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, reference);
}

TEST(CrossCheckSchema, EnumerationsListTheSameMembers) {
    // Pins the count, so that an empty list cannot pass the loop below unnoticed. Adding an
    // enumeration to the schema means raising this number.
    EXPECT_EQ(OurSchema::Get().Enums().size(), 4u);
    for (const auto& [name, ours] : OurSchema::Get().Enums()) {
        SCOPED_TRACE(name);
        const EnumDescriptor* reference = FindReferenceEnum(name);
        ASSERT_NE(reference, nullptr);
        // Keyed by name, so declaration order does not matter and two names that share a number
        // both stay in the comparison.
        std::map<std::string, int32_t> theirs;
        for (int i = 0; i < reference->value_count(); ++i) {
            theirs[reference->value(i)->name()] = reference->value(i)->number();
        }
        EXPECT_EQ(ours.members, theirs);
    }
}

// The reference's type of a field of ours; the reference carries our
// enumerations as int32, so that it parses unlisted values too.
FieldDescriptor::Type ReferenceTypeOf(const OurField& field) {
    static const std::map<std::string, FieldDescriptor::Type> types = {
        {"int32", FieldDescriptor::TYPE_INT32},   {"int64", FieldDescriptor::TYPE_INT64},
        {"uint32", FieldDescriptor::TYPE_UINT32}, {"uint64", FieldDescriptor::TYPE_UINT64},
        {"bool", FieldDescriptor::TYPE_BOOL},     {"float", FieldDescriptor::TYPE_FLOAT},
        {"double", FieldDescriptor::TYPE_DOUBLE}, {"string", FieldDescriptor::TYPE_STRING},
        {"bytes", FieldDescriptor::TYPE_BYTES}};
    // Enumerations and records are settled before the table is used, as their type holds a type
    // name that the table lacks. Any other unknown type makes at() throw, which fails the test.
    if (field.kind == "enum") {
        return FieldDescriptor::TYPE_INT32;
    }
    if (field.kind == "record") {
        return FieldDescriptor::TYPE_MESSAGE;
    }
    return types.at(field.type);
}

std::optional<double> ReferenceDefault(const FieldDescriptor& field) {
    if (!field.has_default_value()) {
        return std::nullopt;
    }
    switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return field.default_value_int32();
    case FieldDescriptor::CPPTYPE_FLOAT:
        return field.default_value_float();
    case FieldDescriptor::CPPTYPE_DOUBLE:
        return field.default_value_double();
    default:
        // A NaN equals neither another number nor an empty optional, so the comparison is sure to
        // fail and show the field.
        return std::nan("");  // no default of ours is of another type
    }
}

class SchemaAgreementOf : public PerClass {};

// Runs in both directions: each field of ours is looked up in the reference by number, then each
// reference field must be among the numbers collected on the way.
TEST_P(SchemaAgreementOf, FieldsAgreeInNumberNameTypeRepetitionAndDefault) {
    std::set<int> numbers;
    for (const OurField& field : ours_->fields) {
        SCOPED_TRACE(name_ + "." + field.name + " (" + std::to_string(field.number) + ")");
        numbers.insert(static_cast<int>(field.number));
        const FieldDescriptor* reference = reference_->FindFieldByNumber(static_cast<int>(field.number));
        // Ends the whole test for this class, because the checks below dereference the descriptor.
        ASSERT_NE(reference, nullptr) << "the reference has no field of that number";
        EXPECT_EQ(reference->name(), field.name);
        EXPECT_EQ(reference->is_repeated(), field.repeated);
        // Compares the declared type and not just the C++ type, so an sint32 in place of an int32
        // is caught although both are held as int32_t. The names make a failure readable.
        EXPECT_EQ(reference->type_name(), FieldDescriptor::TypeName(ReferenceTypeOf(field)));
        // A field that is no message has a null message_type; that mismatch is already reported by
        // the type check above.
        if (field.kind == "record" && reference->message_type() != nullptr) {
            EXPECT_EQ(OurName(*reference->message_type()), field.type);
        }
        if (field.kind == "enum") {
            EXPECT_NE(FindReferenceEnum(field.type), nullptr) << "the reference lacks the enumeration " << field.type;
        }
        EXPECT_EQ(ReferenceDefault(*reference), field.defaultValue);
    }
    // field_count leaves extensions out, so the envelope's bodies are not asked for as fields of
    // our class.
    for (int i = 0; i < reference_->field_count(); ++i) {
        EXPECT_TRUE(numbers.contains(reference_->field(i)->number()))
            << "the reference's " << reference_->field(i)->full_name() << " is not in our class";
    }
}

INSTANTIATE_TEST_SUITE_P(CrossCheck, SchemaAgreementOf, testing::ValuesIn(crosscheck::ClassKeyNames()),
                         crosscheck::TestNameOf);

}  // namespace
