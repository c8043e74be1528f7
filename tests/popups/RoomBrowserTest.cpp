/*
 * Runs the room browser and the room creation form against a test edge server, checking both what
 * is displayed and which packets go out. Open shows the browser and Answer feeds it a room list,
 * after which tests switch tabs, search, or pick a row. Requests are read back from the server by
 * packet type. The password test instead lets the development rooms answer, so a whole join runs
 * from the list through the prompt to the lobby.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "devmatch/Rooms.h"
#include "engine/Input.h"
#include "engine/widgets/Label.h"
#include "popups/Popup_CreateRoom.h"
#include "popups/Popup_ModeLobby.h"
#include "popups/Popup_Rooms.h"
#include "popups/Popup_SelectMode.h"
#include "ui/Popup_Input.h"
#include "ui/UITabBar.h"

namespace rooms_test {
namespace {

// The fixed values reappear in the row test: 1 of 2 players reads "1/2", the minimum level "3" and
// the master "Host".
TRoomStub Stub(std::int64_t id, const char* name, int mode, bool hasSecret = false) {
    TRoomStub room;
    room.id = id;
    room.name = name;
    room.mode = mode;
    room.hasSecret = hasSecret;
    room.players = 1;
    room.maxPlayers = 2;
    room.minLevel = 3;
    room.masterPlayerName = "Host";
    return room;
}

// Records move only, so no braced list.
template <class... Stubs>
std::vector<TRoomStub> List(Stubs... stubs) {
    std::vector<TRoomStub> list;
    (list.push_back(std::move(stubs)), ...);
    return list;
}

using DevRoomsRoom = devmatch::DevRooms::Room;

class RoomBrowserTest : public RoomsTest {
protected:
    // Uses EXPECT because a fatal gtest assertion needs a function returning void. The frame gives
    // the new popup its first update before the test goes on.
    Popup_Rooms& Open() {
        auto* rooms = GameManager::Get().ShowPopup<Popup_Rooms>();
        EXPECT_NE(rooms, nullptr);
        Frame();
        return *rooms;
    }

    // The edge server answers a poll with these rooms.
    void Answer(Popup_Rooms& rooms, std::vector<TRoomStub> stubs) {
        GetRooms::Result result;
        // Taken before the move, which leaves the source list without its rooms.
        const std::size_t count = stubs.size();
        result.rooms = std::move(stubs);
        ASSERT_TRUE(edge_.SendPacket(scene_test::MakePacket(Packet::Type::GetRoomsResult, result)));
        std::size_t all = 0;
        // Each try clears the keyword and selects the tab that lists all modes, so no filter hides
        // a room, and the browser is left that way. The wait compares only the number of rooms, so
        // the new list must differ in length from the one already shown.
        ASSERT_TRUE(FramesUntil([&] {
            rooms.inputKeyword.Get()->SetText("");
            rooms.tab.Get()->SetSelected(2);
            all = rooms.listed().size();
            return all == count;
        }));
    }

    // Ids in the order in which the browser lists its rooms, after tab and keyword have been
    // applied.
    static std::vector<std::int64_t> Listed(const Popup_Rooms& rooms) {
        std::vector<std::int64_t> ids;
        for (const TRoomStub* room : rooms.listed()) ids.push_back(room->id);
        return ids;
    }
};

TEST_F(RoomBrowserTest, ItPollsEveryThreeSecondsWhileOpenAndStopsWhenClosed) {
    SignIn({});
    Popup_Rooms& rooms = Open();
    // Opening the browser polls at once, without waiting for the first interval.
    EXPECT_EQ(EdgeGot(Packet::Type::GetRooms, 1).size(), 1u);
    Frame(2.9f);
    // Lets the server catch up with whatever was sent, so that finding no second poll really means
    // none went out.
    EdgeRoundTrip();
    // Asks for two packets with no waiting time and so returns just those that have arrived.
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::GetRooms, 2, 0s).size(), 1u);
    // 2.9 + 0.2 = 3.1 seconds, just past the interval.
    Frame(0.2f);
    EXPECT_EQ(EdgeGot(Packet::Type::GetRooms, 2).size(), 2u);

    rooms.OnCancel();
    // Ten seconds in one-second steps leave room for three more polls if closing had not stopped
    // them.
    for (int i = 0; i < 10; ++i) Frame(1);
    EdgeRoundTrip();
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::GetRooms, 3, 0s).size(), 2u);
}

TEST_F(RoomBrowserTest, TabsFilterByModeAndAKeywordSearchesEveryModeFoldingCase) {
    SignIn({});
    Popup_Rooms& rooms = Open();
    // One room of mode 7, two of mode 8 and one of mode 1, which shows up only under the tab for
    // all modes or in a search.
    Answer(rooms, List(Stub(1, "Dragon's Den", 7), Stub(2, "Co-op Camp", 8, true), Stub(3, "DRAGON fire", 8), Stub(4, "Duel", 1)));
    struct Case {
        int tab;
        const char* keyword;
        std::vector<std::int64_t> listed;
    };
    // With no keyword, tab 0 lists mode 8, tab 1 mode 7 and tab 2 everything. A keyword overrides
    // the tab: "dragon" on tab 0 also finds room 1 of mode 7. Spaces around the keyword are
    // dropped, so "  DRAGON " gives the same rooms.
    const Case cases[] = {
        {0, "", {2, 3}},
        {1, "", {1}},
        {2, "", {1, 2, 3, 4}},
        {0, "dragon", {1, 3}},
        {1, "  DRAGON ", {1, 3}},
        {2, "camp", {2}},
        {2, "nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " '" + c.keyword + "'");
        rooms.inputKeyword.Get()->SetText(c.keyword);
        rooms.tab.Get()->SetSelected(c.tab);
        EXPECT_EQ(Listed(rooms), c.listed);
    }
    // Folding case must also work outside ASCII, and a match may start in the middle of the name.
    EXPECT_TRUE(Popup_Rooms::NameMatches("Éclair", "éCL"));
    EXPECT_TRUE(Popup_Rooms::NameMatches("한국 방", "국"));
}

TEST_F(RoomBrowserTest, ARowShowsItsRoomAndJoinsItById) {
    SignIn({});
    Popup_Rooms& rooms = Open();
    Answer(rooms, List(Stub(41, "Locked room", 8, true)));
    // The room has mode 8, so it stays listed when the view changes from all modes to tab 0.
    rooms.tab.Get()->SetSelected(0);
    ASSERT_EQ(rooms.table.Get()->cells().size(), 1u);
    engine::SceneObject& row = *rooms.table.Get()->cells()[0];
    EXPECT_EQ(Utility::Get<engine::Label>(row, "Name")->text, "Locked room");
    EXPECT_EQ(Utility::Get<engine::Label>(row, "Desc")->text, "1/2");
    EXPECT_EQ(Utility::Get<engine::Label>(row, "Level")->text, "3");
    EXPECT_EQ(Utility::Get<engine::Label>(row, "Master")->text, "Host");
    EXPECT_TRUE(Utility::Get(row, "Locked")->ActiveSelf());

    // The argument is the row's index. The packet must carry the id of the room in that row, 41.
    rooms.OnRow(0);
    const auto joins = EdgeGot(Packet::Type::JoinRoom, 1);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).id, 41);
    // The first request goes out without a password even though the row shows a lock. The player
    // is asked only after the server's answer.
    EXPECT_TRUE(Body<JoinRoom>(joins[0]).secret.empty());
}

// The row as the player meets it: the template's row, tapped on the screen.
TEST_F(RoomBrowserTest, ATapOnARowOfTheListJoinsItsRoom) {
    SignIn({});
    Popup_Rooms& rooms = Open();
    Answer(rooms, List(Stub(41, "First", 8), Stub(42, "Second", 7)));
    ASSERT_EQ(rooms.table.Get()->cells().size(), 2u);
    // Lets the new rows be laid out before their corners are read.
    Frame();
    const auto corners = rooms.table.Get()->cells()[1]->Transform().WorldCorners();
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the second row.
    engine::Input::Get().Click((corners[0] + corners[2]) * 0.5f);
    // The click is only queued until a frame handles the input.
    Frame();
    const auto joins = EdgeGot(Packet::Type::JoinRoom, 1);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).id, 42);
}

TEST_F(RoomBrowserTest, APasswordRoomOfTheDevelopmentEdgeAsksForItThenOpensTheRoomLobby) {
    SignIn({});
    devmatch::DevRooms dev([](std::int32_t) { return std::vector<Packet>{}; });
    // Needs the signed-in player, so SignIn has to come first.
    dev.SetPlayer(GameManager::Get().myPlayer()->tplayer());
    DevRoomsRoom locked;
    locked.name = "Locked";
    locked.mode = 7;
    locked.secret = "0042";
    // The same id as the host added to the player list below, so the room's master is one of its
    // players.
    locked.masterPlayerID = 900;
    locked.masterPlayerName = "Host";
    TPlayer host;
    host.id = 900;
    host.public_ = std::make_unique<TPlayerPublic>();
    locked.players.push_back(std::move(host));
    dev.AddRoom(std::move(locked));
    edge_.SetHandler([&dev](const Packet& request) {
        // Requests that the development rooms do not handle give no value and are answered with no
        // packets.
        std::optional<std::vector<Packet>> answer = dev.Answer(request);
        return answer ? std::move(*answer) : std::vector<Packet>{};
    });

    Popup_Rooms& rooms = Open();
    // A handle instead of the reference, because joining may destroy the browser. The later check
    // accepts either a destroyed or a hidden one.
    const engine::Handle<Popup_Rooms> browser(&rooms);
    ASSERT_TRUE(FramesUntil([&] { return rooms.listed().size() == 1; }));
    rooms.OnRow(0);
    ASSERT_TRUE(FramesUntil([] { return IsOpen<Popup_Input>(); }));
    Popup_Input& prompt = *GameManager::Get().GetPopup<Popup_Input>();
    // The password is text, so its leading zeros must reach the server unchanged.
    prompt.input.Get()->SetText("0042");
    prompt.OnOK();
    ASSERT_TRUE(FramesUntil([] { return IsOpen<Popup_ModeLobby>(); }));
    EXPECT_TRUE(!browser || browser->IsHidden());  // a successful join closes the browser
    ASSERT_NE(GameManager::Get().room(), nullptr);
    // The lobby is open, so both requests have already arrived and no waiting is needed: the first
    // without a password, the second for the same room with it.
    const auto joins = edge_.WaitForPackets(Packet::Type::JoinRoom, 2, 0s);
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(Body<JoinRoom>(joins[1]).id, Body<JoinRoom>(joins[0]).id);
    EXPECT_EQ(Body<JoinRoom>(joins[1]).secret, "0042");
}

TEST_F(RoomBrowserTest, TheCreateButtonPicksAFriendlyModeThenOpensTheForm) {
    SignIn({});
    Popup_Rooms& rooms = Open();
    rooms.OnCreateRoom();
    Frame();
    Popup_SelectMode* picker = GameManager::Get().GetPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->listedModes(), (std::vector<int>{7, 8}));
    // Takes the mode itself and not its position, since the picker lists only two entries.
    picker->OnCell(8);
    ASSERT_TRUE(FramesUntil([] { return IsOpen<Popup_CreateRoom>(); }));
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_CreateRoom>()->selectedMode(), 8);
    EXPECT_FALSE(picker->IsHidden());  // it stays behind the form
    // Opening the form must not send a join request. The round trip makes the empty result below
    // meaningful.
    EdgeRoundTrip();
    EXPECT_TRUE(edge_.WaitForPackets(Packet::Type::JoinRoom, 1, 0s).empty());
}

TEST_F(RoomBrowserTest, TheFormKeepsTheLevelWithinOneAndThePlayersAndSendsWhatWasTyped) {
    // With no candidates the suggested name is empty, and a single candidate is always the one
    // picked.
    EXPECT_EQ(Popup_CreateRoom::PickRoomName({}), "");
    EXPECT_EQ(Popup_CreateRoom::PickRoomName({"Only"}), "Only");

    // The last argument is the player's level, 10, which becomes the upper limit for the room's
    // minimum level.
    SignIn({}, 500, 10);
    auto* form = GameManager::Get().ShowPopup<Popup_CreateRoom>();
    ASSERT_NE(form, nullptr);
    form->Initialize(7);
    engine::InputField& name = *form->inputName.Get();
    engine::InputField& level = *form->inputMinLevel.Get();
    EXPECT_FALSE(name.Text().empty());
    EXPECT_EQ(level.Text(), "1");
    struct Case {
        const char* typed;
        int amount;
        const char* result;
    };
    // The typed number plus the amount is held within 1 to 10: 1 - 1 = 0 becomes 1, and 99 becomes
    // 10. Empty text counts as 0, so adding 3 gives 3. The largest int plus 1 must end at 10; if
    // it wrapped to a negative number it would end at 1.
    for (const Case c : {Case{"1", -1, "1"}, Case{"5", 1, "6"}, Case{"99", 0, "10"}, Case{"", 3, "3"},
                         Case{"-7", 0, "1"}, Case{"2147483647", 1, "10"}}) {
        SCOPED_TRACE(c.typed);
        level.SetText(c.typed);
        form->OnAddLevel(c.amount);
        EXPECT_EQ(level.Text(), c.result);
    }

    // A name of spaces alone must not be sent. The first packet the server gets is therefore the
    // one with the proper name.
    name.SetText("   ");
    form->OnOK();
    level.SetText("4");
    // The outer spaces are trimmed before sending, while the one inside the name stays.
    name.SetText("  Friends only ");
    form->inputSecret.Get()->SetText("0042");
    form->OnOK();
    const auto created = EdgeGot(Packet::Type::CreateRoom, 1);
    ASSERT_EQ(created.size(), 1u);
    const auto body = Body<CreateRoom>(created[0]);
    EXPECT_EQ(body.name, "Friends only");
    EXPECT_EQ(body.secret, "0042");
    EXPECT_EQ(body.mode, 7);
    EXPECT_EQ(body.minLevel, 4);
    EXPECT_EQ(body.speedRatio, 1.0f);
    EXPECT_FALSE(form->IsHidden());  // until the server's answer
}

TEST_F(RoomBrowserTest, AtLevelOneTheMinimumStaysOneAndTextBecomesOne) {
    SignIn({}, 500, 1);
    auto* form = GameManager::Get().ShowPopup<Popup_CreateRoom>();
    ASSERT_NE(form, nullptr);
    form->Initialize(8);
    // At level 1 the allowed range is just 1 to 1, so adding a level changes nothing.
    form->OnAddLevel(1);
    EXPECT_EQ(form->inputMinLevel.Get()->Text(), "1");
    // No level button is pressed after this, so OnOK itself has to turn the text into a valid
    // level before sending.
    form->inputMinLevel.Get()->SetText("abc");
    form->inputName.Get()->SetText("Room");
    form->OnOK();
    const auto created = EdgeGot(Packet::Type::CreateRoom, 1);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(Body<CreateRoom>(created[0]).minLevel, 1);
}

}  // namespace
}  // namespace rooms_test
