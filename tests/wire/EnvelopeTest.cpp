/*
 * Tests the Packet envelope: an id, a message type and a body stored under a field number equal to
 * the type. AppendValue encodes a body into the packet, SerializePacket writes the whole,
 * DeserializePacket reads it back and Get decodes the body on request. The type must be set to a
 * listed value before a body is added or the packet is written. Other tests cover writing body and
 * envelope in one go, the table of message types, the byte order of frame lengths, status codes
 * and decoding a bare message.
 */
#include "WireTestSupport.h"

#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <limits>
#include <sstream>

using namespace wire_test;

namespace {

// An id of 0 is the default and so leaves no bytes: an envelope made without one starts at the
// type, tag 10.
Packet MakePacket(Packet::Type type, uint64_t id = 0) {
    Packet packet;
    packet.type = type;
    packet.id = id;
    return packet;
}

TEST(Envelope, EncodesIdTypeAndBodyInFieldOrder) {
    Packet leave = MakePacket(Packet::Type::LeaveRoom);
    Utility::AppendValue(leave, LeaveRoom());
    // AA 02 is 298, the type. The body's tag D2 12 is 2386, which is 298 * 8 + 2, so the type
    // itself is the field number of the body. The 00 is the length of an empty body, which is
    // still written.
    EXPECT_EQ(ToHex(Utility::SerializePacket(leave)), "10 AA 02 D2 12 00");

    Packet join = MakePacket(Packet::Type::JoinRoom, 5);
    JoinRoom body;
    body.id = 7;
    EXPECT_EQ(&Utility::AppendValue(join, body), &join);
    EXPECT_EQ(ToHex(Utility::SerializePacket(join)), "08 05 10 84 01 A2 08 02 08 07");
}

TEST(Envelope, BodyComesBackAsAFreshObjectEachTime) {
    Packet packet = MakePacket(Packet::Type::LoginEdge, 9);
    LoginEdge login;
    login.snsID = "abc";
    Utility::AppendValue(packet, login);
    Packet received = Utility::DeserializePacket(Utility::SerializePacket(packet));
    EXPECT_EQ(received.id, 9u);
    EXPECT_EQ(received.type, Packet::Type::LoginEdge);

    // Get decodes the kept body anew and does not use it up, so a second call gives the same
    // contents.
    std::optional<LoginEdge> first = Utility::Get<LoginEdge>(received);
    std::optional<LoginEdge> second = Utility::Get<LoginEdge>(received);
    ASSERT_TRUE(first && second);
    EXPECT_NE(&*first, &*second);
    EXPECT_EQ(first->snsID, "abc");
    EXPECT_EQ(second->snsID, "abc");
}

TEST(Envelope, EmptyBodyGivesAnEmptyMessageAndNoBodyGivesNone) {
    Packet withBody = MakePacket(Packet::Type::GetPlayHistory);
    Utility::AppendValue(withBody, GetPlayHistory());
    Packet received = Utility::DeserializePacket(Utility::SerializePacket(withBody));
    EXPECT_TRUE(Utility::Get<GetPlayHistory>(received).has_value());

    // Only the type is present, with no field 298. That must differ from the case above, where a
    // body of length zero gives an empty message.
    Packet bare = Utility::DeserializePacket(Hex("10 AA 02"));
    EXPECT_FALSE(Utility::Get<LeaveRoom>(bare).has_value());
}

TEST(Envelope, EmptyInputIsAnEmptyEnvelope) {
    Packet packet = Utility::DeserializePacket({});
    EXPECT_EQ(packet.id, 0u);
    // A missing type passes the decode and stays 0, although 0 is refused when such a packet is
    // written.
    EXPECT_EQ(static_cast<int32_t>(packet.type), 0);
    EXPECT_FALSE(packet.data.has_value());
}

TEST(Envelope, UnsetOrUnlistedTypeFailsWithoutOutput) {
    EXPECT_EQ(EncodeError(Packet()), WireErrorKind::NotAMember);
    Packet packet;
    EXPECT_THROW(Utility::SerializePacket(packet), WireError);
    EXPECT_THROW(Utility::AppendValue(packet, Ping()), WireError);
    // The type is checked before anything is stored, so the refused call has not even created the
    // extension object.
    EXPECT_EQ(packet.GetExtensionObject(), nullptr);
    const Ping ping;
    EXPECT_THROW(Utility::PacketEncoding(packet, ping), WireError);
    packet.type = static_cast<Packet::Type>(103);
    EXPECT_THROW(Utility::SerializePacket(packet, ping), WireError);
}

// Sending measures the envelope with its body and writes both at once; the
// bytes must be those of the body kept first and the envelope written after,
// whatever the packet already keeps (a received one re-sent).
TEST(Envelope, ABodyWrittenWithItsEnvelopeEqualsTheBodyKeptThenWritten) {
    JoinRoom join;
    join.id = 7;
    LoginEdge login;
    login.snsID = std::string(200, 'x');  // a length of two bytes
    MatchingUpdated matching;
    matching.state = MatchingState::Done;
    matching.target = std::make_unique<TPlayer>();
    matching.target->id = 5;
    matching.target->public_ = std::make_unique<TPlayerPublic>();
    matching.target->public_->name = "nested";
    const LeaveRoom leave;
    // The cases hold references to the bodies, so the objects above must outlive this array.
    const struct {
        const char* received;
        const WireObject& body;
    } cases[] = {
        {"10 AA 02", leave},                       // an empty body
        {"08 05 10 84 01 C8 01 2A", join},         // an unknown field kept from the peer
        {"08 05 10 84 01 A2 08 02 08 07", join},   // a body already kept
        {"10 9D 02 1A 02 08 01", login},           // with the envelope's own data
        {"08 FF FF FF FF 0F 10 B4 02", matching},  // records nested in the body
    };
    for (const auto& each : cases) {
        // Appending alters a packet, so this path decodes a copy of its own and the one below
        // starts from the received bytes again.
        Packet kept = Utility::DeserializePacket(Hex(each.received));
        Utility::AppendValue(kept, each.body);
        const std::string expected = ToHex(Utility::SerializePacket(kept));

        const Packet packet = Utility::DeserializePacket(Hex(each.received));
        const Utility::PacketEncoding encoding(packet, each.body);
        std::vector<uint8_t> room(encoding.Size());
        // The buffer has exactly Size() bytes, so a returned pointer at its end shows that
        // measuring and writing agree. A size too small would mean writing past the buffer.
        EXPECT_EQ(encoding.Write(room.data()), room.data() + room.size()) << each.received;
        EXPECT_EQ(ToHex(room), expected) << each.received;
        EXPECT_EQ(ToHex(Utility::SerializePacket(packet, each.body)), expected) << each.received;
        // The direct path leaves its packet alone: written without the body, it still gives the
        // received bytes.
        EXPECT_EQ(ToHex(Utility::SerializePacket(packet)), ToHex(Hex(each.received))) << "packet changed";
    }
}

TEST(Envelope, FailedBodyLeavesThePacketUnchanged) {
    Packet packet = MakePacket(Packet::Type::MatchingUpdated);
    MatchingUpdated body;
    // MatchingState has no member 0, so encoding this body fails. The append must then leave no
    // trace, neither an extension object nor part of a body.
    body.state = static_cast<MatchingState>(0);
    EXPECT_THROW(Utility::AppendValue(packet, body), WireError);
    EXPECT_EQ(packet.GetExtensionObject(), nullptr);
    EXPECT_EQ(ToHex(Utility::SerializePacket(packet)), "10 B4 02");

    // A body already kept stays as it was, byte for byte.
    MatchingUpdated done;
    done.state = MatchingState::Done;
    Utility::AppendValue(packet, done);
    // Taken after a good append, so that the comparison below would catch a failed append that
    // removed or damaged the earlier body.
    const std::vector<uint8_t> before = Utility::SerializePacket(packet);
    EXPECT_THROW(Utility::AppendValue(packet, body), WireError);
    EXPECT_EQ(Utility::SerializePacket(packet), before);
    EXPECT_THROW(Utility::SerializePacket(packet, body), WireError);
}

TEST(Envelope, ReceivedBodyIsWrittenBackUnchanged) {
    // A Ping with a field its class does not know: echoing the envelope keeps it.
    std::vector<uint8_t> frame = Hex("08 03 10 66 B2 06 0E 09 00 00 00 00 00 00 F0 3F 10 07 C8 01 2A");
    Packet packet = Utility::DeserializePacket(frame);
    std::optional<Ping> ping = Utility::Get<Ping>(packet);
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->time, 1.0);
    EXPECT_EQ(ping->latency, 7u);
    EXPECT_EQ(KeptHex(*ping), "C8 01 2A");
    // Runs after Get on purpose: reading the body must not take it out of the packet, nor drop the
    // undeclared field 25 (C8 01 2A).
    EXPECT_EQ(Utility::SerializePacket(packet), frame);
}

TEST(Envelope, MessageIdsOutsideTheTableFailTheDecode) {
    // These ids lie in gaps or just past the ends of runs; the list below has their accepted
    // neighbours, such as 328 and 331 around the gap at 329 and 330.
    for (int32_t id : {0, 99, 103, 112, 119, 122, 124, 329, 330, 384, 1000, 1009}) {
        // The envelope is built by hand because SerializePacket itself refuses an unlisted type.
        ProtoWriter writer;
        writer.WriteFieldHeader(2, WireType::Varint);
        writer.WriteInt32(id);
        EXPECT_THROW(Utility::DeserializePacket(writer.TakeBytes()), WireError) << id;
    }
    for (int32_t id : {100, 102, 113, 118, 120, 121, 123, 125, 277, 280, 328, 331, 383, 1001, 1008}) {
        ProtoWriter writer;
        writer.WriteFieldHeader(2, WireType::Varint);
        writer.WriteInt32(id);
        EXPECT_EQ(static_cast<int32_t>(Utility::DeserializePacket(writer.TakeBytes()).type), id);
    }
}

TEST(Envelope, MessageTypeTableHasItsMembersAndNamedPairs) {
    int members = 0;
    // The range runs past both ends of the table, so a stray member just outside it would change
    // the count. The count catches additions and removals; the named checks catch members that
    // traded numbers.
    for (int32_t id = -5; id <= 1100; ++id) {
        members += IsMember(static_cast<Packet::Type>(id)) ? 1 : 0;
    }
    EXPECT_EQ(members, 277);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::MapTileTouched), 277);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::PutMapTileResult), 280);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::UnitTouched), 137);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::UnitTouchedResult), 177);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::DoEventComamnd), 128);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::UnitSturned), 233);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::TPlayerGameStat), 378);
    EXPECT_EQ(static_cast<int32_t>(Packet::Type::KickedFromUseMapRoom), 1008);
}

TEST(Envelope, FrameLengthByteOrder) {
    EXPECT_EQ(Utility::convertEndian(300), 0x2C010000);
    int32_t header = Utility::convertEndian(300);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    // 300 is 0x0000012C. On a little-endian machine the swapped integer lies in memory as 00 00 01
    // 2C, high byte first, ready to be sent as it is.
    EXPECT_EQ(ToHex({bytes, bytes + 4}), "00 00 01 2C");
    for (int32_t n : {0, 1, -1, 300, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        // Swapping twice gives the number back, so the same function serves both sending and
        // receiving, negative values included.
        EXPECT_EQ(Utility::convertEndian(Utility::convertEndian(n)), n);
    }
}

TEST(StatusCodes, SuccessIsTheSignAlone) {
    for (int32_t code : {0, 1, 2, std::numeric_limits<int32_t>::max()}) {
        EXPECT_TRUE(StatusCode::IsSuccess(code)) << code;
    }
    // The sign alone decides: -3 counts as a failure here even though its constant below is named
    // SUCCESS_INVITED_OFFLINE.
    for (int32_t code : {-1, -3, -7, -9, -64, std::numeric_limits<int32_t>::min()}) {
        EXPECT_FALSE(StatusCode::IsSuccess(code)) << code;
    }
    EXPECT_EQ(StatusCode::SUCCESS_INVITED_OFFLINE, -3);
    EXPECT_EQ(StatusCode::PLAYER_BANNMED, -18);
    EXPECT_EQ(StatusCode::TOO_MANY_PLAERS_IN_CLAN, -42);
    EXPECT_EQ(StatusCode::ALREADY_CONNECTED_SNS_ID_F, -64);
}

TEST(StatusCodes, UnnamedCodesPassThroughUnchanged) {
    LoginResult result;
    result.status = -7;
    // A status is a plain number with no member check on decoding, unlike the packet type, so an
    // unfamiliar code arrives intact.
    EXPECT_EQ(DecodeHex<LoginResult>(EncodeHex(result)).status, -7);
    result.status = -3;
    EXPECT_EQ(EncodeHex(result), "08 FD FF FF FF FF FF FF FF FF 01");
}

TEST(Envelope, GatheredEnvelopesCarryTheirBodiesAndFailWhole) {
    PacketGathering gathering;
    Packet& inner = gathering.packets.emplace_back();
    inner.type = Packet::Type::UnitMove;
    UnitMove move;
    move.unitID = 9;
    // Must come before the move below: the packet gets its encoded bytes first, and the object
    // itself may then be given away to the list.
    Utility::AppendValue(inner, move);
    gathering.unitMoves.push_back(std::move(move));
    PacketGathering back = Decode<PacketGathering>(Encode(gathering));
    ASSERT_EQ(back.packets.size(), 1u);
    EXPECT_EQ(Utility::Get<UnitMove>(back.packets[0])->unitID, 9);
    ASSERT_EQ(back.unitMoves.size(), 1u);
    EXPECT_EQ(back.unitMoves[0].unitID, 9);

    // The second envelope's id 103 is not a message id.
    EXPECT_EQ(DecodeError<PacketGathering>("0A 02 10 75 0A 02 10 67"), WireErrorKind::NotAMember);
}

}  // namespace

namespace {

TEST(Envelope, AWholeMessageDecodesFromBytesOrAStream) {
    const std::vector<uint8_t> bytes = Hex("09 00 00 00 00 00 00 F0 3F 10 07");
    // Given bytes, the function returns the message itself and reports bad input by throwing;
    // given a stream, it returns an optional.
    const Ping fromBytes = Utility::DeserializeProtobuf<Ping>(bytes);
    EXPECT_EQ(fromBytes.time, 1.0);
    EXPECT_EQ(fromBytes.latency, 7u);

    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    const std::optional<Ping> fromStream = Utility::DeserializeProtobuf<Ping>(stream);
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(fromStream->latency, 7u);

    std::istringstream broken;
    // A stream that has already failed gives an empty optional and not an exception, so callers
    // must check the result before using it.
    broken.setstate(std::ios::failbit);
    EXPECT_FALSE(Utility::DeserializeProtobuf<Ping>(broken));
    EXPECT_THROW(Utility::DeserializeProtobuf<Ping>(Hex("09 00 00")), WireError);  // cut short
}

}  // namespace
