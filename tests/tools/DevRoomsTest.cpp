/*
 * Checks the answers DevRooms gives to the room list, the create form and joins by room id, and
 * which joins it passes on. The fixture seats player 77 beside one password room hosted by player
 * 900. Ask sends a request that must yield exactly one JoinRoomResult, Join and List build on the
 * same Answer call, and rooms_ carries the state from one request to the next within a test.
 */
#include "devmatch/Rooms.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using devmatch::DevRooms;

// Ask expects the id 9 to come back in the answer, so the two numbers must change together.
Packet Make(Packet::Type type, const WireObject& body) {
    Packet packet;
    packet.id = 9;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

TPlayer Player(std::int64_t id, int level) {
    TPlayer player;
    player.id = id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = "Player " + std::to_string(id);
    player.public_->level = level;
    return player;
}

// The room browser's, the form's and the password join's answers of the
// development edge server, asked of it directly.
class DevRoomsTest : public ::testing::Test {
protected:
    // The start callback returns nothing because no test here starts a game.
    DevRoomsTest() : rooms_([](std::int32_t) { return std::vector<Packet>{}; }) {
        rooms_.SetPlayer(Player(77, 3));
        DevRooms::Room locked;
        locked.id = 5;
        locked.name = "Locked";
        locked.mode = 7;
        // The password is text, so its leading zeros are part of it.
        locked.secret = "0042";
        locked.masterPlayerID = 900;
        locked.masterPlayerName = "Host";
        locked.players.push_back(Player(900, 9));
        rooms_.AddRoom(std::move(locked));
    }

    // EXPECT is used since fatal assertions need a void function. After a missing answer the
    // helper returns a default result instead of dereferencing nothing.
    JoinRoom::Result Ask(Packet::Type type, const WireObject& body) {
        std::optional<std::vector<Packet>> answer = rooms_.Answer(Make(type, body));
        EXPECT_TRUE(answer && answer->size() == 1);
        if (!answer || answer->empty()) return {};
        EXPECT_EQ(answer->front().type, Packet::Type::JoinRoomResult);
        EXPECT_EQ(answer->front().id, 9u);
        return *Utility::Get<JoinRoom::Result>(answer->front());
    }
    JoinRoom::Result Join(std::int64_t id, std::string secret) {
        JoinRoom join;
        join.id = id;
        join.secret = std::move(secret);
        return Ask(Packet::Type::JoinRoom, join);
    }
    std::vector<TRoomStub> List() {
        std::optional<std::vector<Packet>> answer = rooms_.Answer(Make(Packet::Type::GetRooms, GetRooms{}));
        EXPECT_TRUE(answer && answer->size() == 1);
        return answer ? std::move(Utility::Get<GetRooms::Result>(answer->front())->rooms) : std::vector<TRoomStub>{};
    }

    DevRooms rooms_;
};

TEST_F(DevRoomsTest, APasswordRoomAsksForItThenSeatsThePlayer) {
    // An empty password and a wrong one are refused alike. The refusal still names the room, which
    // lets a caller ask again for the right one, but does not hand out the room itself.
    for (const char* wrong : {"", "1234"}) {
        const JoinRoom::Result refused = Join(5, wrong);
        EXPECT_EQ(refused.status, StatusCode::WRONG_PASSWORD);
        EXPECT_EQ(refused.roomID, 5);
        EXPECT_FALSE(refused.room);
    }
    EXPECT_EQ(Join(404, "").status, StatusCode::NOT_EXIST_ROOM);

    const JoinRoom::Result joined = Join(5, "0042");
    EXPECT_EQ(joined.status, StatusCode::SUCCESS);
    ASSERT_TRUE(joined.room && joined.me);
    EXPECT_EQ(joined.room->state, DevRooms::kIdleLobby);
    // The host and the player who just joined make two.
    EXPECT_EQ(joined.room->players.size(), 2u);
    EXPECT_EQ(joined.me->id, 77);
    EXPECT_EQ(rooms_.JoinedRoom()->id, 5);
    // Full now: the listing says so.
    const std::vector<TRoomStub> listed = List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].hasSecret);
    EXPECT_EQ(listed[0].players, 2);
    EXPECT_EQ(listed[0].masterPlayerName, "Host");
}

TEST_F(DevRoomsTest, TheFormMakesAFriendlyRoomMasteredByThePlayerAndListed) {
    CreateRoom create;
    create.name = "Mine";
    create.mode = 8;
    create.secret = "";
    create.minLevel = 0;
    const JoinRoom::Result made = Ask(Packet::Type::CreateRoom, create);
    EXPECT_EQ(made.status, StatusCode::SUCCESS);
    ASSERT_TRUE(made.room);
    EXPECT_EQ(made.room->masterPlayerID, 77);
    EXPECT_EQ(made.room->mode, 8);
    // The listing keeps the order in which rooms were added, so the fixture's room is at 0 and the
    // new one at 1. The form's minimum level of 0 is listed as 1, and its empty secret counts as
    // no password.
    const std::vector<TRoomStub> listed = List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].name, "Mine");
    EXPECT_EQ(listed[1].minLevel, 1);
    EXPECT_FALSE(listed[1].hasSecret);

    create.mode = 1;  // matchmaking modes have no rooms
    // The refusal is still an answer with a negative status, unlike a join by mode, which is not
    // answered here at all.
    EXPECT_LT(Ask(Packet::Type::CreateRoom, create).status, 0);
}

TEST_F(DevRoomsTest, JoinsByModeAndTheCancelAreLeftToTheMatch) {
    // Neither of these joins names a room id: one gives a mode, the other nothing.
    JoinRoom byMode;
    byMode.mode = 2;
    EXPECT_FALSE(rooms_.Answer(Make(Packet::Type::JoinRoom, byMode)));
    EXPECT_FALSE(rooms_.Answer(Make(Packet::Type::JoinRoom, JoinRoom{})));
}

TEST_F(DevRoomsTest, TheRoomsFileNamesTheOpenRoomsAndABadOneIsRefused) {
    // This reads the project's own rooms file, so an edit to it has to keep to modes 7 and 8 and
    // to the master as the one player seated.
    const auto rooms = DevRooms::LoadRooms(CLIENT_SOURCE_DIR "/tools/devmatch/rooms.json");
    ASSERT_TRUE(rooms);
    ASSERT_FALSE(rooms->empty());
    for (const DevRooms::Room& room : *rooms) {
        EXPECT_TRUE(room.mode == 7 || room.mode == 8) << room.name;
        ASSERT_EQ(room.players.size(), 1u);
        EXPECT_EQ(room.players[0].id, room.masterPlayerID);
    }
    const std::filesystem::path bad = std::filesystem::temp_directory_path() / "devrooms_bad.json";
    // The name is a number where text belongs, and that one entry makes the whole file fail to
    // load.
    std::ofstream(bad) << R"({"rooms": [{"name": 3}]})";
    EXPECT_FALSE(DevRooms::LoadRooms(bad.string()));
    std::filesystem::remove(bad);
    EXPECT_FALSE(DevRooms::LoadRooms("/nonexistent/rooms.json"));
}

}  // namespace
