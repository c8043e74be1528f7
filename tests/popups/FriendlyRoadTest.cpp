/*
 * Plays one friendly room from end to end: the client's world and edge connections talk over
 * loopback sockets to development servers that the fixture builds around one player store and one
 * scripted match. The fixture signs a player in and connects; the test then creates the room,
 * chats, starts the game and moves the match clock on until the result arrives. Each stage waits
 * on frames until the client shows the effect of the one before, so the order of the steps
 * matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ResultsFixture.h"
#include "app/core/Constants.h"
#include "devmatch/Match.h"
#include "devmatch/Rooms.h"
#include "devmatch/Scenario.h"
#include "devworld/DevEdge.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Preferences.h"
#include "engine/Scenes.h"
#include "popups/Panel_Deck.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_ModeLobby.h"
#include "state/MyPlayer.h"

namespace results_testing {
namespace {

// A friendly room of a development run from its lobby to the result: the
// development world on the world connection, its waiting rooms and the
// scripted match on the edge one, dispatched as the program does, on a
// match clock the test steps.
class FriendlyRoadTest : public ResultsTest {
protected:
    // The process id and the test name in the folder's name keep runs that share the temporary
    // directory from using the same players.json.
    FriendlyRoadTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("friendly_road_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          store_(folder_ / "players.json",
                 *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml")),
          dev_(store_, {}),
          match_(*devmatch::Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json"), [this] { return now_; }),
          rooms_(devworld::DevEdge::StartIn(match_)) {
        // Both handlers are set before either client connects, so the first request already finds
        // one.
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        edge_.SetHandler([this](const Packet& request) { return devEdge_.Answer(request); });
        Login login;
        login.snsID = "friendly-road";
        // The login is answered by a direct call, before any connection exists; at(0) throws if
        // the answer is empty.
        std::vector<Packet> answer = dev_.AnswerWorld(scene_test::MakePacket(Packet::Type::Login, login));
        std::optional<LoginResult> signedIn = Utility::Get<LoginResult>(answer.at(0));
        // Copied out first, because HandleLoginResult is given the result by move.
        snsID_ = signedIn->snsID;
        // The edge sign-in names the player by the id the sign-in stored.
        engine::Preferences::Get().SetString(Constants::Key::SNS_ID, snsID_);
        GameManager::Get().HandleLoginResult(std::move(*signedIn));
        Enter("Scene_Lobby");
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        // A constructor cannot use ASSERT_TRUE, which returns, so a failed wait is recorded here
        // and the test body still runs.
        EXPECT_TRUE(FramesUntil([] {
            return WorldClient::Get().connected() && EdgeClient::Get().connected() && !GameManager::Get().isLoading();
        }));
    }
    ~FriendlyRoadTest() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    devworld::PlayerStore store_;
    devworld::DevWorld dev_;
    // The match reads this through the lambda it was given, so adding to it is how time passes. It
    // stands ahead of match_ so that it is set before that lambda can be called.
    double now_ = 1000;
    devmatch::Match match_;
    devmatch::DevRooms rooms_;
    devworld::DevEdge devEdge_{store_, dev_, match_, &rooms_};
    std::string snsID_;
    // The two servers come last so that they are destroyed first, while dev_ and devEdge_, which
    // their handlers use, still exist.
    loopback::LoopbackServer world_;
    loopback::LoopbackServer edge_{{.role = loopback::LoopbackServer::Role::Edge}};
};

TEST_F(FriendlyRoadTest, AFriendlyRoomWaitsInItsLobbyThenPlaysAndEndsOnTheResult) {
    CreateRoom create;
    create.name = "Friends only";
    create.mode = RoomMode::FRIENDSHIP_PVP;
    EdgeClient::Get().SendPacket(Packet::Type::CreateRoom, create, {}, true);
    ASSERT_TRUE(FramesUntil([] { return GameManager::Get().GetPopup<Popup_ModeLobby>() != nullptr; }));
    Popup_ModeLobby& lobby = *GameManager::Get().GetPopup<Popup_ModeLobby>();
    Frame();
    ASSERT_TRUE(lobby.btStartGame && lobby.btStartGame->ActiveSelf());  // the maker is the master
    EXPECT_TRUE(lobby.btInvite->ActiveSelf());
    EXPECT_EQ(lobby.myDeck->playerID(), GameManager::Get().myPlayer()->id());

    lobby.inputChat->SetText("ready");
    lobby.OnSubmitChat();
    ASSERT_TRUE(FramesUntil([&] { return lobby.myGroupSay->Alpha() == 1.0f; }));  // relayed to the room

    lobby.OnOK();
    ASSERT_TRUE(FramesUntil([] { return engine::Scenes::Get().ActiveName() == "Scene_Game"; }));
    ASSERT_NE(GameManager::Get().room(), nullptr);
    EXPECT_NE(GameManager::Get().room()->state, RoomState::IDLE_LOBBY);

    now_ += 30;  // past the scenario's end
    // Due() has to be asked after the clock step: it is read at 1000 + 30 = 1030, and the test
    // itself pushes what it returns to the client.
    for (const Packet& packet : match_.Due()) ASSERT_TRUE(edge_.SendPacket(packet));
    ASSERT_TRUE(FramesUntil([] { return GameManager::Get().GetPopup<Popup_GameResult>() != nullptr; }));
    auto& result = *GameManager::Get().GetPopup<Popup_GameResult>();
    EXPECT_TRUE(result.goWin->ActiveSelf());
    EXPECT_EQ(result.opponentDeck->txtName->text, "Training Bot");
    const std::vector<std::string> ends = GameEnds();
    // Stops the test before ends[0] could be read from an empty list, and fails as well if the end
    // was reported twice.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NE(ends[0].find("IsWin=True"), std::string::npos) << ends[0];
}

}  // namespace
}  // namespace results_testing
