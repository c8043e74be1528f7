/*
 * Checks how DevRooms divides requests between itself and the match while a player waits in a
 * room. Answer gives an empty optional for a request it leaves to the match, and a list of
 * packets, possibly an empty one, for a request it has dealt with. The callback given to rooms_
 * plays the match's part: it notes the mode in startedModes_ and returns one JoinRoomResult, so a
 * test can see both the handover and its answer.
 */
#include "devmatch/Rooms.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using devmatch::DevRooms;

constexpr std::int64_t kMe = 77;

// The type is passed apart from the body because the two need not agree: one test sends a
// StartGame body under the LeaveRoom type.
Packet Make(Packet::Type type, const WireObject& body) {
    Packet packet;
    packet.id = 3;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

// What the development edge answers while the player waits in a room's
// lobby, and that it lets everything else through to the match.
class DevRoomLobbyTest : public ::testing::Test {
protected:
    DevRoomLobbyTest()
        : rooms_([this](std::int32_t mode) {
              startedModes_.push_back(mode);
              std::vector<Packet> joined;
              joined.push_back(Make(Packet::Type::JoinRoomResult, JoinRoom::Result{}));
              return joined;
          }) {
        TPlayer me;
        me.id = kMe;
        me.public_ = std::make_unique<TPlayerPublic>();
        me.public_->name = "Me";
        me.public_->level = 5;
        rooms_.SetPlayer(me);
    }

    // Makes a friendly room with the player as its master.
    void CreateOwnRoom() {
        CreateRoom create;
        create.name = "Mine";
        create.mode = 7;
        // ASSERT macros return from the function they stand in, so this helper has to be void, and
        // a failure here ends the helper but not the test that called it.
        ASSERT_TRUE(rooms_.Answer(Make(Packet::Type::CreateRoom, create)));
        ASSERT_TRUE(rooms_.JoinedRoom());
    }

    // The callback held by rooms_ writes to startedModes_, which is constructed after it, so it
    // must not run while rooms_ is being constructed.
    DevRooms rooms_;
    std::vector<std::int32_t> startedModes_;
};

TEST_F(DevRoomLobbyTest, OutsideARoomTheLobbyRequestsGoToTheMatch) {
    for (const Packet::Type type : {Packet::Type::StartGame, Packet::Type::LeaveRoom}) {
        EXPECT_FALSE(rooms_.Answer(Make(type, StartGame{})));
    }
    EXPECT_FALSE(rooms_.Answer(Make(Packet::Type::Say, Say{})));
}

TEST_F(DevRoomLobbyTest, TheMastersStartHandsTheRoomToTheMatchOfItsMode) {
    CreateOwnRoom();
    const std::optional<std::vector<Packet>> started = rooms_.Answer(Make(Packet::Type::StartGame, StartGame{}));
    ASSERT_TRUE(started);
    ASSERT_EQ(started->size(), 1u);
    EXPECT_EQ(started->front().type, Packet::Type::JoinRoomResult);
    EXPECT_EQ(startedModes_, std::vector<std::int32_t>{7});
    EXPECT_FALSE(rooms_.JoinedRoom());  // playing now: the match has the player
    EXPECT_FALSE(rooms_.Answer(Make(Packet::Type::StartGame, StartGame{})));
}

TEST_F(DevRoomLobbyTest, AGuestCannotStartAndLeavingIsConfirmedByTheServer) {
    // The room's master is player 900, while the fixture's player is 77 and so joins as a guest.
    DevRooms::Room hosted;
    hosted.id = 5;
    hosted.mode = 8;
    hosted.masterPlayerID = 900;
    TPlayer host;
    host.id = 900;
    hosted.players.push_back(std::move(host));
    rooms_.AddRoom(std::move(hosted));
    JoinRoom join;
    join.id = 5;
    ASSERT_TRUE(rooms_.Answer(Make(Packet::Type::JoinRoom, join)));
    ASSERT_TRUE(rooms_.JoinedRoom());

    const auto start = rooms_.Answer(Make(Packet::Type::StartGame, StartGame{}));
    ASSERT_TRUE(start);
    // An answer that is present but empty means the start was swallowed: it is neither replied to
    // nor passed on to the match.
    EXPECT_TRUE(start->empty());
    EXPECT_TRUE(startedModes_.empty());

    Say said;
    said.text = "hi";
    const auto relayed = rooms_.Answer(Make(Packet::Type::Say, said));
    ASSERT_TRUE(relayed && relayed->size() == 1);
    const std::optional<Say> back = Utility::Get<Say>(relayed->front());
    ASSERT_TRUE(back);
    // The line was sent without a playerID; the relayed copy has the sender's filled in.
    EXPECT_EQ(back->playerID, kMe);
    EXPECT_EQ(back->text, "hi");

    const auto left = rooms_.Answer(Make(Packet::Type::LeaveRoom, LeaveRoom{}));
    ASSERT_TRUE(left && left->size() == 1);
    EXPECT_EQ(left->front().type, Packet::Type::LeaveRoom);
    EXPECT_FALSE(rooms_.JoinedRoom());
}

}  // namespace
