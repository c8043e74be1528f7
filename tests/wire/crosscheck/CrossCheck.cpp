/*
 * Gives the cross-check tests both sides of a comparison: our objects, picked by type key, and
 * protobuf messages, picked by descriptor. The two sides meet as encoded bytes, or value by value
 * in ValueDifferences. Select has to run before a test body, because it sets the class and the
 * reference message that the body works with. RandomObject and FillRandomly draw from the caller's
 * RandomValues and share one depth limit.
 */
#include "CrossCheck.h"

#include "ObjectFiller.h"
#include "ReferenceFiller.h"

#include "net/schema/networkSerializer.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <span>

namespace crosscheck {

std::vector<std::string> ClassKeyNames() {
    const OurSchema& schema = OurSchema::Get();
    std::vector<std::string> names;
    std::copy_if(schema.Keys().begin(), schema.Keys().end(), std::back_inserter(names),
                 [&schema](const std::string& name) { return schema.FindEnum(name) == nullptr; });
    return names;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "a.b" becomes
// "a_b".
std::string TestNameOf(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// The type must belong to the generated pool: the generated factory returns null for other
// descriptors, and the prototype is dereferenced at once.
std::unique_ptr<google::protobuf::Message> NewReference(const google::protobuf::Descriptor& type) {
    return std::unique_ptr<google::protobuf::Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type)->New());
}

std::string EncodeOurs(int32_t key, const WireObject& object) {
    ProtoWriter writer;
    networkSerializer::Serialize(key, &object, writer);
    return std::string(writer.Data(), writer.Data() + writer.Size());
}

std::unique_ptr<WireObject> DecodeOurs(int32_t key, const std::string& bytes) {
    ProtoReader reader(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return networkSerializer::Deserialize(key, nullptr, reader);
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    // Unsigned, so that 0xFD splits into the indices 15 and 13; a negative char would index before
    // digits.
    for (unsigned char byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

uint64_t SeedOf(const std::string& name, int round) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    // The round is mixed in last, so two rounds of one name never share a seed.
    return hash ^ static_cast<uint64_t>(round);
}

namespace {

// Deep enough for a player's items and the cards they hold.
constexpr int kMaxDepth = 3;

}  // namespace

std::unique_ptr<WireObject> RandomObject(int32_t key, RandomValues& random) {
    // Decoding no bytes yields a new object of the right class without naming its type here.
    std::unique_ptr<WireObject> object = DecodeOurs(key, "");
    ObjectFiller filler(OurSchema::Get(), random, kMaxDepth);
    WithClassOfKey(key, [&]<class T>(std::type_identity<T>) { filler.Fill(static_cast<T&>(*object)); });
    return object;
}

void FillRandomly(google::protobuf::Message& message, RandomValues& random) {
    ReferenceFiller(OurSchema::Get(), random, FillPolicy{.maxDepth = kMaxDepth}).Fill(message);
}

std::string ValueDifferences(int32_t key, WireObject& object, const google::protobuf::Message& message) {
    std::vector<std::string> differences;
    WithClassOfKey(key, [&]<class T>(std::type_identity<T>) {
        ValueComparison(message, networkSerializer::KeyName(key), differences).CompareObject(static_cast<T&>(object));
    });
    std::string text;
    for (const std::string& difference : differences) {
        text += difference + "\n";
    }
    return text;
}

void ClassSelection::Select(const std::string& name) {
    name_ = name;
    // The skip and the assertions return from Select only, and on a skip ours_ and reference_ stay
    // null.
    if (schema_.IsKeyedOnly(name_)) {
        GTEST_SKIP() << name_ << " has a type key but no class in our schema yet";
    }
    ours_ = schema_.FindClass(name_);
    ASSERT_NE(ours_, nullptr) << "WireSchema.json names " << name_ << " in its keys but neither as a class nor as keyed";
    reference_ = wire_reference_test::FindReferenceMessage(name_);
    ASSERT_NE(reference_, nullptr) << "our schema has the class " << name_ << "; the reference has no such message";
}

}  // namespace crosscheck
