// Every message id, as the body of a whole envelope: the reference declares
// one extension of its Packet per id, naming the class that the id carries;
// our envelope keeps the body as its kept field of that number. Both ways as
// in RoundTripTest.cpp; an id whose class is only keyed so far is skipped.
#include "CrossCheck.h"

#include "bodies.pb.h"
#include "envelope.pb.h"
#include "net/schema/UtilityPacket.h"

namespace {

using crosscheck::EncodeOurs;
using crosscheck::Hex;
using crosscheck::RandomValues;
using crosscheck::SeedOf;
using crosscheck::ValueDifferences;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Sorted by number so that the parameters run in ascending id order, whatever order PacketBodies
// returns them in.
std::vector<int> MessageIdsWithBodies() {
    std::vector<int> ids;
    for (const FieldDescriptor* body : wire_reference_test::PacketBodies()) {
        ids.push_back(body->number());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The number keeps test names distinct: Type_Name gives an empty string for a value that the
// enumeration does not list, so an unlisted 100 would become "_100".
std::string IdName(const testing::TestParamInfo<int>& info) {
    return wire_reference::Packet::Type_Name(info.param) + "_" + std::to_string(info.param);
}

std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One id per test: GetParam() is at once the envelope's type value and the number of the extension
// that carries the body. SetUp finds that extension first, because the class to select is taken
// from its message type.
class EnvelopeBodyOf : public testing::TestWithParam<int>, protected crosscheck::ClassSelection {
protected:
    void SetUp() override {
        body_ = google::protobuf::DescriptorPool::generated_pool()->FindExtensionByNumber(
            wire_reference::Packet::descriptor(), GetParam());
        // A fatal failure here leaves SetUp before body_ is dereferenced, and googletest then does
        // not run the test body.
        ASSERT_NE(body_, nullptr);
        Select(crosscheck::OurName(*body_->message_type()));
    }

    const FieldDescriptor* body_ = nullptr;
};

TEST_P(EnvelopeBodyOf, OurEnvelopeParsesInProtobufWithTheSameBody) {
    // Seeded from the class name and the id only, so a failing case can be run again with the same
    // values.
    RandomValues random(SeedOf(name_, GetParam()));
    std::unique_ptr<WireObject> object = crosscheck::RandomObject(ours_->key, random);
    Packet packet;
    packet.type = static_cast<Packet::Type>(GetParam());
    packet.id = random.UInt64();
    // As a request is sent: measured with its envelope, written in one pass.
    const std::string sent = AsString(Utility::SerializePacket(packet, *object));
    // Must stay after the two-argument call above: from here on the packet carries the body
    // itself, and the one-argument overload writes it from there. Both routes have to give the
    // same bytes.
    Utility::AppendValue(packet, *object);
    const std::string bytes = AsString(Utility::SerializePacket(packet));
    EXPECT_EQ(Hex(sent), Hex(bytes));

    wire_reference::Packet envelope;
    ASSERT_TRUE(envelope.ParseFromString(bytes)) << Hex(bytes);
    EXPECT_EQ(envelope.id(), packet.id);
    EXPECT_EQ(envelope.type(), GetParam());
    // An empty string means no difference was found. The body is read through reflection because
    // the extension is known only by its descriptor.
    EXPECT_EQ(ValueDifferences(ours_->key, *object, envelope.GetReflection()->GetMessage(envelope, body_)), "");
    EXPECT_EQ(Hex(envelope.SerializeAsString()), Hex(bytes));
}

TEST_P(EnvelopeBodyOf, ProtobufEnvelopeDecodesInOursWithTheSameBody) {
    RandomValues random(SeedOf(name_, GetParam()));
    wire_reference::Packet envelope;
    // A zero id is left unset. Protobuf would write a field that was set to 0, while our writer
    // leaves defaults out, and the byte comparison at the end would fail.
    if (uint64_t id = random.UInt64()) {
        envelope.set_id(id);
    }
    envelope.set_type(GetParam());
    Message& message = *envelope.GetReflection()->MutableMessage(&envelope, body_);
    crosscheck::FillRandomly(message, random);
    const std::string bytes = envelope.SerializeAsString();

    Packet packet = Utility::DeserializePacket(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(packet.id, envelope.id());
    EXPECT_EQ(static_cast<int32_t>(packet.type), GetParam());
    size_t offset = 0;
    std::optional<std::span<const uint8_t>> bodyBytes = Utility::NextBodyField(packet, offset);
    // Stops here when no body was found, since the optional is dereferenced on the next line.
    ASSERT_TRUE(bodyBytes.has_value());
    ProtoReader reader(*bodyBytes);
    std::unique_ptr<WireObject> object = networkSerializer::Deserialize(ours_->key, nullptr, reader);
    EXPECT_EQ(ValueDifferences(ours_->key, *object, message), "");
    EXPECT_EQ(Hex(EncodeOurs(ours_->key, *object)), Hex(message.SerializeAsString()));
    // The packet is written again from what DeserializePacket kept, not from the decoded object,
    // so this checks the kept body bytes apart from the class's own serializer.
    EXPECT_EQ(Hex(AsString(Utility::SerializePacket(packet))), Hex(bytes));
}

INSTANTIATE_TEST_SUITE_P(CrossCheck, EnvelopeBodyOf, testing::ValuesIn(MessageIdsWithBodies()), IdName);

}  // namespace
