/*
 * Checks how Body turns a packet into an optional message. An absent body gives an empty result
 * silently, while a damaged one also logs a warning naming the reader and the packet type.
 */
#include "net/PacketBody.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "net/schema/WireMessages.h"

namespace {

// Builds the packet as a sender would, with the encoded message attached to it.
Packet SayPacket(const std::string& text) {
    Packet packet;
    packet.type = Packet::Type::Say;
    Say say;
    say.text = text;
    Utility::AppendValue(packet, say);
    return packet;
}

TEST(PacketBodyTest, ABodyIsDecodedAndAMissingOneIsEmptyWithoutAWord) {
    engine::LogCapture log;
    const std::optional<Say> say = Body<Say>(SayPacket("hello"), "Screen");
    ASSERT_TRUE(say);
    EXPECT_EQ(say->text, "hello");

    Packet bare;
    bare.type = Packet::Type::Say;
    EXPECT_FALSE(Body<Say>(bare, "Screen"));
    // A null packet pointer counts as a missing body and is not dereferenced.
    EXPECT_FALSE(Body<Say>(Client::PacketPtr{}, "Screen"));
    EXPECT_TRUE(Body<Say>(std::make_shared<const Packet>(SayPacket("again")), "Screen"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PacketBodyTest, AnUnreadableBodyIsEmptyAndNamesTheReaderAndThePacket) {
    Packet cut = SayPacket("hello");
    ExtensionData* body = cut.GetExtensionObject(false);
    ASSERT_NE(body, nullptr);
    // Losing its last byte leaves the body present but no longer decodable, which is the case that
    // must be logged.
    body->bytes.pop_back();
    engine::LogCapture log;
    EXPECT_FALSE(Body<Say>(cut, "Scene_Game"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Scene_Game: packet " + std::to_string(static_cast<int>(Packet::Type::Say)) + " unreadable"));
}

}  // namespace
