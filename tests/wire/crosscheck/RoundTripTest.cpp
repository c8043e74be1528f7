// Our serializer against libprotobuf, for every class of our schema, with no
// test code per class.
//
// The classes are reached by type key: networkSerializer::Serialize and
// Deserialize dispatch on it, and WireFieldVisitors.h, generated from
// WireSchema.json for tests only, hands every declared field of a class to a
// visitor. The reference side is the hand-written .proto, compiled by protoc
// and reached by name through protobuf's descriptor pool and reflection.
//
// Ours to the reference: a random object of ours (any values, defaults
// included, enumerations with members only, sometimes kept fields) is encoded
// by our writer; libprotobuf must parse the bytes, hold the same value in
// every field (compared through the visitor and reflection), and write them
// back byte for byte.
//
// The reference to ours: a random reference message is encoded by libprotobuf
// and decoded by our reader, which must hold the same values; our writer must
// give back protobuf's bytes. Protobuf writes every field that is set, even at
// its default, while our writer leaves defaults out; so the message only ever
// gets values that our rules write: a non-default value, or any value in an
// always-written field (ReferenceFiller).
//
// Both ways are also run for every message id, with its class carried as the
// body of a whole envelope (EnvelopeBodiesTest.cpp).
//
// A name that has a type key but no class of ours yet is skipped; the check
// becomes strict for it as soon as WireSchema.json describes the class.
// Where our rules are deliberately stricter or laxer than protobuf's, the
// departure is shown in DeparturesTest.cpp.
#include "CrossCheck.h"

#include "net/schema/WireError.h"

namespace {

using crosscheck::DecodeOurs;
using crosscheck::EncodeOurs;
using crosscheck::Hex;
using crosscheck::NewReference;
using crosscheck::PerClass;
using crosscheck::RandomValues;
using crosscheck::SeedOf;
using crosscheck::ValueDifferences;
using google::protobuf::Message;

constexpr int kRounds = 20;

class RoundTripOf : public PerClass {};

TEST_P(RoundTripOf, OurBytesParseInProtobufToTheSameValuesAndBackToTheSameBytes) {
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("seed " + std::to_string(SeedOf(name_, round)));
        RandomValues random(SeedOf(name_, round));
        std::unique_ptr<WireObject> object = crosscheck::RandomObject(ours_->key, random);
        const std::string bytes = EncodeOurs(ours_->key, *object);
        std::unique_ptr<Message> message = NewReference(*reference_);
        ASSERT_TRUE(message->ParseFromString(bytes)) << Hex(bytes);
        EXPECT_EQ(ValueDifferences(ours_->key, *object, *message), "") << Hex(bytes);
        EXPECT_EQ(Hex(message->SerializeAsString()), Hex(bytes));
    }
}

TEST_P(RoundTripOf, ProtobufBytesDecodeInOursToTheSameValuesAndBackToTheSameBytes) {
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("seed " + std::to_string(SeedOf(name_, round)));
        RandomValues random(SeedOf(name_, round));
        std::unique_ptr<Message> message = NewReference(*reference_);
        crosscheck::FillRandomly(*message, random);
        const std::string bytes = message->SerializeAsString();
        std::unique_ptr<WireObject> object;
        try {
            object = DecodeOurs(ours_->key, bytes);
        } catch (const WireError& error) {
            FAIL() << "our reader refuses " << Hex(bytes) << ": " << error.what();
        }
        EXPECT_EQ(ValueDifferences(ours_->key, *object, *message), "") << Hex(bytes);
        EXPECT_EQ(Hex(EncodeOurs(ours_->key, *object)), Hex(bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(CrossCheck, RoundTripOf, testing::ValuesIn(crosscheck::ClassKeyNames()),
                         crosscheck::TestNameOf);

}  // namespace
