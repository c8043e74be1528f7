/*
 * Runs the lobby scene against loopback world and edge servers and checks what the player would
 * see of it. A test calls EnterLobby, which hands GameManager a login result built from a Record
 * and then loads the scene; the fixture has connected both clients by then, because a lobby
 * without a world connection leaves for the login scene. Input arrives as GameManager events, as
 * direct calls on the scene and its widgets, or as packets pushed through the world server. Pushed
 * packets cross a socket, so those tests run frames until the effect appears. The player, the
 * clients, the platform services and the Scene_Lobby::Pages() hooks are shared by the process and
 * are put back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "../app/scene/SceneTestSupport.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/GameEvent.h"
#include "data/LocalizerUtility.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptedServices.h"
#include "popups/Popup_EventAttendance.h"
#include "popups/Popup_RankSeasonEnd.h"
#include "screens/Scene_Lobby.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Tournaments.h"
#include "screens/Tutorial_Lobby.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "ui/TabView.h"

namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;

// The state SignIn gives the first co-op achievement when the record says it is done; otherwise
// the state is 0.
constexpr int kRewardTaken = 101;

// The defaults describe a player past the tutorial with the first co-op done, so a test names just
// the fields it is about. Designated initialisers must follow the order of declaration, so moving
// a field here breaks the tests that name it.
struct Record {
    int rankPoints = 500;
    bool firstCoopDone = true;
    int exp = 0;
    int maxEXP = 0;
    int gameMoney = 0;
    int cashMoney = 0;
    int level = 1;
    std::string name = "Player";
};

// The fixed id makes a second record an update of the same player. Mind the names: rankPoints goes
// to the public rankEXP, while the header's txtRankEXP shows the private exp and maxEXP.
// firstCoopDone is not carried here; SignIn turns it into an achievement.
TPlayer MakeTPlayer(const Record& record) {
    TPlayer player;
    player.id = 77;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = record.name;
    player.public_->level = record.level;
    player.public_->rankEXP = record.rankPoints;
    player.private_ = std::make_unique<TPlayerPrivate>();
    player.private_->exp = record.exp;
    player.private_->maxEXP = record.maxEXP;
    player.private_->gameMoney = record.gameMoney;
    player.private_->cashMoney = record.cashMoney;
    return player;
}

// A lobby from its own template over loopback world and edge servers, the
// player signed in as `record`.
class LobbyTest : public scene_test::SceneTest {
protected:
    LobbyTest() {
        RegisterScreenTypes();
        engine::Scenes::Get().Register("Scene_Lobby", [] {
            if (const auto layout = engine::Template::Load("Scenes/Scene_Lobby")) layout->Instantiate();
        });
        // Set before the clients connect, so the edge server has its answer ready for the first
        // login request.
        LoginEdge::Result answer;
        answer.serverID = 3;
        edge_.SetLoginEdgeResult(std::move(answer));
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EdgeClient::Get().Connect("127.0.0.1", edge_.port());
        // Both ends have to agree: the servers report an accepted client, while the clients notice
        // their connection as frames run. EXPECT is used because GoogleTest's ASSERT macros
        // return, which a constructor does not allow.
        EXPECT_TRUE(world_.WaitForClients(1, 2s));
        EXPECT_TRUE(edge_.WaitForClients(1, 2s));
        EXPECT_TRUE(FramesUntil([] { return WorldClient::Get().connected() && EdgeClient::Get().connected(); }));
    }
    // The servers are members and still exist while this body runs, so the clients close before
    // their peers go.
    ~LobbyTest() override {
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        GameManager::Get().DestroyMyPlayer();
        PlatformServices::Reset();
    }

    // Skips the network: the login result goes straight to GameManager. The achievement is present
    // in either case, and its state tells done from not done.
    void SignIn(const Record& record) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>(MakeTPlayer(record));
        TAchievement firstCoop;
        firstCoop.id = Tutorial_Lobby::kFirstCoopAchievementID;
        firstCoop.state = record.firstCoopDone ? kRewardTaken : 0;
        lr.achievements.push_back(std::move(firstCoop));
        GameManager::Get().HandleLoginResult(std::move(lr));
    }

    // The player must be signed in before the scene loads, since the lobby reads the record as it
    // starts. The result is null when the active scene is no Scene_Lobby. Loops call this once a
    // round and take the new pointer, as the scene is loaded anew.
    Scene_Lobby* EnterLobby(const Record& record = {}) {
        SignIn(record);
        Enter("Scene_Lobby");
        return Lobby();
    }
    Scene_Lobby* Lobby() { return dynamic_cast<Scene_Lobby*>(GameManager::Get().scene()); }
    // Needs an active lobby, so tests check EnterLobby's result first.
    TabView& Pager() { return *Lobby()->tab.Get(); }
    bool HeaderShown() { return Lobby()->goHeader->ActiveSelf(); }
    // Takes the greatest y of the corners, so it does not depend on their order. Starting from a
    // real corner instead of 0 keeps the result right for objects below the origin.
    static float Top(const engine::SceneObject& object) {
        float top = object.Transform().WorldCorners()[0].y;
        for (const engine::Vec2 corner : object.Transform().WorldCorners()) top = std::max(top, corner.y);
        return top;
    }
    static float Bottom(const engine::SceneObject& object) {
        float bottom = object.Transform().WorldCorners()[0].y;
        for (const engine::Vec2 corner : object.Transform().WorldCorners()) bottom = std::min(bottom, corner.y);
        return bottom;
    }

    static std::size_t Count(const engine::LogCapture& log, const std::string& text) {
        const auto lines = log.Lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.text == text; }));
    }

    // A push from the world server, through the connection.
    template <class Body>
    void Push(Packet::Type type, const Body& body) {
        // A failed ASSERT leaves Push alone; the calling test carries on and fails at its next
        // wait.
        ASSERT_TRUE(world_.SendPacket(scene_test::MakePacket(type, body)));
    }

    LoopbackServer world_;
    LoopbackServer edge_{{.role = LoopbackServer::Role::Edge}};
};

// No frame runs between SetTPlayer and the checks, so the header has to follow the record at once.
// With 1250 of 5000 experience the bar stands at 0.25.
TEST_F(LobbyTest, TheHeaderShowsThePlayerRecordAndFollowsItsUpdates) {
    Scene_Lobby* lobby = EnterLobby({.exp = 1250, .maxEXP = 5000, .gameMoney = 1234567, .cashMoney = 90, .level = 7,
                                     .name = "Ann"});
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->txtName->text, "Ann");
    EXPECT_EQ(lobby->txtTier->text, "7");
    EXPECT_EQ(lobby->txtRankEXP->text, "1,250/5,000");
    EXPECT_FLOAT_EQ(lobby->imgRankEXP->Value(), 0.25f);
    EXPECT_EQ(lobby->txtGameMoney->text, "1,234,567");
    EXPECT_EQ(lobby->txtIronMoney->text, "90");

    // No experience needed: the bar divides by one, and stays within its range.
    MyPlayer::Get()->SetTPlayer(MakeTPlayer({.exp = 0, .maxEXP = 0, .gameMoney = 5, .cashMoney = 6}));
    EXPECT_EQ(lobby->txtRankEXP->text, "0/0");
    EXPECT_FLOAT_EQ(lobby->imgRankEXP->Value(), 0.0f);
    EXPECT_EQ(lobby->txtGameMoney->text, "5");
    MyPlayer::Get()->SetTPlayer(MakeTPlayer({.exp = 3, .maxEXP = 0}));
    // 3 divided by the substitute 1 would give 3, which the bar limits to 1.
    EXPECT_FLOAT_EQ(lobby->imgRankEXP->Value(), 1.0f);
}

TEST_F(LobbyTest, StartsOnHomeAndHidesTheHeaderOnRankingsAndClan) {
    ASSERT_NE(EnterLobby(), nullptr);
    EXPECT_EQ(Pager().selected(), Scene_Lobby::TAB_HOME);
    // The first frame joins the lobby chat and asks for the friends.
    EXPECT_EQ(world_.WaitForPackets(Packet::Type::JoinChat, 1, 2s).size(), 1u);
    EXPECT_EQ(world_.WaitForPackets(Packet::Type::GetFriends, 1, 2s).size(), 1u);
    const struct {
        int page;
        bool header;
    } cases[] = {{Scene_Lobby::TAB_RANKINGS, false}, {Scene_Lobby::TAB_SHOP, true}, {Scene_Lobby::TAB_CLAN, false},
                 {Scene_Lobby::TAB_ITEMS, true},     {Scene_Lobby::TAB_HOME, true}};
    const engine::SceneObject& pager = Pager().Owner();
    // Measured before any page change, as the mark the lower edge must keep through the loop.
    const float pagerBottom = Bottom(pager);
    for (const auto& c : cases) {
        GameManager::Get().DispatchEvent(GameEventType::LOBBY_SHOW_TAB, c.page);
        EXPECT_EQ(Pager().selected(), c.page);
        EXPECT_EQ(HeaderShown(), c.header) << "page " << c.page;
        // The pages reach up to the header, or to the top where it is hidden:
        // no empty band either way; the tab bar's edge stays.
        const float reach = c.header ? Bottom(*Lobby()->goHeader) : Top(*Lobby()->goHeader);
        // A hidden header still has its transform, so its top edge tells how far the page must
        // reach. The tolerance absorbs float rounding.
        EXPECT_NEAR(Top(pager), reach, 0.01f) << "page " << c.page;
        EXPECT_NEAR(Bottom(pager), pagerBottom, 0.01f) << "page " << c.page;
    }
    // A page that is not there moves nothing.
    GameManager::Get().DispatchEvent(GameEventType::LOBBY_SHOW_TAB, 7);
    // Home is the last case of the loop, so it is the page that must still be selected.
    EXPECT_EQ(Pager().selected(), Scene_Lobby::TAB_HOME);
}

// OnBack reports the key as handled in all three situations: leaving another page, asking to exit
// and closing the question. The alert's text is read after a frame, once the popup has opened or
// closed.
TEST_F(LobbyTest, TheBackKeyGoesHomeThenAsksToLeaveAndClosesAPopupFirst) {
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    GameManager::Get().DispatchEvent(GameEventType::LOBBY_SHOW_TAB, Scene_Lobby::TAB_CLAN);
    EXPECT_TRUE(lobby->OnBack());
    EXPECT_EQ(Pager().selected(), Scene_Lobby::TAB_HOME);
    EXPECT_FALSE(AlertText());

    EXPECT_TRUE(lobby->OnBack());
    Frame();
    EXPECT_EQ(AlertText(), LocalizerUtility::L("AlertExitGame"));
    // With the question open, the back key only closes it.
    EXPECT_TRUE(lobby->OnBack());
    Frame();
    EXPECT_FALSE(AlertText());
    EXPECT_EQ(Pager().selected(), Scene_Lobby::TAB_HOME);
}

TEST_F(LobbyTest, HeaderButtonsKeepStillDuringTheTutorial) {
    // Two values either side of 100. The expectation comes from kTutorialRankPoints, so the pair
    // covers the boundary as long as that constant is 100.
    for (const int rankPoints : {99, 100}) {
        Scene_Lobby* lobby = EnterLobby({.rankPoints = rankPoints});
        ASSERT_NE(lobby, nullptr);
        engine::LogCapture log;
        lobby->btSettings->onClick.Invoke();
        lobby->btShopRuby->onClick.Invoke();
        const bool reacts = rankPoints >= Tutorial_Lobby::kTutorialRankPoints;
        EXPECT_EQ(GameManager::Get().popups.Named("Popup_MainMenu").size(), reacts ? 1u : 0u) << rankPoints;
        GameManager::Get().HideAllPopups("Popup_MainMenu");
        EXPECT_EQ(Pager().selected(), reacts ? Scene_Lobby::TAB_SHOP : Scene_Lobby::TAB_HOME) << rankPoints;
    }
}

TEST_F(LobbyTest, PushesDuringTheTutorialWaitForItsEndingInArrivalOrder) {
    Scene_Lobby* lobby = EnterLobby({.rankPoints = 99});
    ASSERT_NE(lobby, nullptr);
    engine::LogCapture log;
    ShowSeasonEnd seasonEnd;
    TItem reward;
    reward.dataID = -2;
    reward.count = 75;
    seasonEnd.items.push_back(std::move(reward));
    Push(Packet::Type::ShowSeasonEnd, seasonEnd);
    ShowEventAttendance attendance;
    attendance.dayContinued = 5;
    Push(Packet::Type::ShowEventAttendance, attendance);
    // The pushes arrive over the socket, so frames run until both are held. Holding them means
    // that no popup has opened yet.
    ASSERT_TRUE(FramesUntil([&] { return lobby->HeldPushCount() == 2; }));
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_RankSeasonEnd>(), nullptr);

    // The record moving on does not release them: the tutorial's ending does.
    MyPlayer::Get()->SetTPlayer(MakeTPlayer({.rankPoints = 100}));
    EXPECT_EQ(lobby->HeldPushCount(), 2u);
    Tutorial_Lobby::Get()->StartEnding();
    ASSERT_TRUE(FramesUntil([&] { return lobby->HeldPushCount() == 0; }));
    // The season's end shows the message it came with.
    Popup_RankSeasonEnd* shown = GameManager::Get().GetPopup<Popup_RankSeasonEnd>();
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(shown->rewards.empty());
    EXPECT_TRUE(shown->rewards[0]->ActiveSelf());
    EXPECT_EQ(Utility::Get<engine::Label>(*shown->rewards[0], "Count")->text, "75");
    // Matching the start of the line catches a failure of either popup, whatever its name.
    for (const auto& line : log.Lines()) EXPECT_FALSE(line.text.starts_with("Failed to ShowPopup(Popup_")) << line.text;
    // The attendance card opens with the pushed day, over what came before it.
    auto* card = GameManager::Get().GetPopup<Popup_EventAttendance>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cells.size(), 7u);
    // Days count from 1 and cells from 0: day 5 is cells[4], whose stamp effect is on, while day 4
    // in cells[3] has none.
    EXPECT_TRUE(card->cells[4]->Search("fx_Stamp")->ActiveSelf());
    EXPECT_FALSE(card->cells[3]->Search("fx_Stamp")->ActiveSelf());
    // Closing it plays the guide-quest highlight, which marks it played.
    Tutorial_Lobby::SaveTutorial(5, 1);
    card->OnCancel();
    // Step 1 was stored just before the close, so the 7 read here was written by the close and is
    // no leftover.
    EXPECT_EQ(Tutorial_Lobby::LoadTutorial(5), 7);

    // After the tutorial a push shows at once.
    Push(Packet::Type::ShowSeasonEnd, ShowSeasonEnd{});
    EXPECT_TRUE(FramesUntil([&] {
        const auto open = GameManager::Get().GetPopups<Popup_RankSeasonEnd>();
        // The first season-end popup is still open, so the new one makes two. GetPopups returns an
        // optional, which is tested before its size is read.
        return open && open->size() == 2;
    }));
    EXPECT_EQ(lobby->HeldPushCount(), 0u);
}

// 500 points are past the rank limit, so the hold comes from the achievement alone. The later
// record raises the points to 600 and carries no achievement, and must not release the push.
TEST_F(LobbyTest, PushesWaitWhileTheFirstCoopRewardIsDue) {
    Scene_Lobby* lobby = EnterLobby({.rankPoints = 500, .firstCoopDone = false});
    ASSERT_NE(lobby, nullptr);
    Push(Packet::Type::ShowSeasonEnd, ShowSeasonEnd{});
    EXPECT_TRUE(FramesUntil([&] { return lobby->HeldPushCount() == 1; }));
    MyPlayer::Get()->SetTPlayer(MakeTPlayer({.rankPoints = 600}));
    EXPECT_EQ(lobby->HeldPushCount(), 1u);
}

TEST_F(LobbyTest, ALobbyWithoutAWorldConnectionGoesBackToLogin) {
    int newItemsShown = 0;
    // The hook captures a local by reference while Pages() outlives the test, so the hooks are
    // cleared at the end.
    Scene_Lobby::Pages().showNewItems = [&] { ++newItemsShown; };
    SignIn({});
    // Closed after signing in, so the player is there and the missing connection is what sends the
    // lobby away.
    WorldClient::Get().CloseSilently();
    engine::Scenes::Get().Load("Scene_Lobby");
    Frame();
    Frame();
    EXPECT_EQ(engine::Scenes::Get().ActiveName(), "Scene_Login");
    // The lobby that went did not start its first frame's work.
    EXPECT_EQ(newItemsShown, 0);
    Scene_Lobby::Pages() = {};
}

TEST_F(LobbyTest, NewCardsShowOnTheFirstFrameOnlyOnceTheFirstCoopIsDone) {
    for (const bool firstCoopDone : {false, true}) {
        int shown = 0;
        // The counter is new in each round, so the hook is set again to refer to the current one.
        Scene_Lobby::Pages().showNewItems = [&] { ++shown; };
        ASSERT_NE(EnterLobby({.firstCoopDone = firstCoopDone}), nullptr);
        EXPECT_EQ(shown, firstCoopDone ? 1 : 0);
    }
    Scene_Lobby::Pages() = {};
}

TEST_F(LobbyTest, TheShopBadgeKeepsItsStateDuringTheTutorial) {
    // The hook reports news in both rounds, so a difference in the badge can come from the rank
    // points alone.
    Scene_Lobby::Pages().shopHasNew = [] { return true; };
    for (const int rankPoints : {99, 500}) {
        Scene_Lobby* lobby = EnterLobby({.rankPoints = rankPoints});
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->badgeNewShop->ActiveSelf(), rankPoints >= Tutorial_Lobby::kTutorialRankPoints) << rankPoints;
    }
    Scene_Lobby::Pages() = {};
}

TEST_F(LobbyTest, TheTournamentsPageJoinsARoomOfItsModeOnTheWorldServer) {
    ASSERT_NE(EnterLobby(), nullptr);
    // The page is built on its own and not taken from the lobby; OnPlayMode reaches the server
    // through the shared WorldClient. The request carries the mode, and its room id stays 0.
    Tab_Tournaments page;
    page.OnPlayMode(42);
    const auto joins = world_.WaitForPackets(Packet::Type::JoinRoom, 1, 2s);
    ASSERT_EQ(joins.size(), 1u);
    const auto join = Utility::Get<JoinRoom>(*joins[0]);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->mode, 42);
    EXPECT_EQ(join->id, 0);
}

// --- The review prompt --------------------------------------------------------------

TEST_F(LobbyTest, TheReviewIsAskedForFromTheSixthMatchUntilAFlowCompleted) {
    // The prompt needs at least six matches and a stored flag other than 1: 5 matches do not ask,
    // 6 do, and -1 asks just as 0 does. Once the flag is 1, even 100 matches do not ask.
    const struct {
        int shown;
        std::optional<int> matches;  // none: never stored
        bool asks;
    } cases[] = {{0, std::nullopt, false}, {0, 5, false}, {0, 6, true}, {0, 100, true},
                 {-1, 6, true},            {1, 6, false}, {1, 100, false}};
    engine::Preferences& preferences = engine::Preferences::Get();
    for (const auto& c : cases) {
        preferences.SetInt("SHOW_RATE_APP_ALERT", c.shown);
        if (c.matches) {
            preferences.SetInt("PLAY_COUNTER", *c.matches);
        } else {
            // Removes what an earlier case stored, as a missing counter is a case of its own.
            preferences.DeleteKey("PLAY_COUNTER");
        }
        EXPECT_EQ(Scene_Lobby::DoShowRateAppPrompt(), c.asks) << c.shown << "/" << c.matches.value_or(-99);
    }
}

TEST_F(LobbyTest, OnlyACompletedReviewFlowStopsTheNextAsk) {
    // An error at the request or at the launch leaves the flag at 0, so the prompt can come again;
    // a flow that meets neither stores 1.
    const struct {
        const char* requestError;
        const char* launchError;
        int stored;
    } cases[] = {{"ReviewUnavailable", "", 0}, {"", "LaunchFailed", 0}, {"", "", 1}};
    for (const auto& c : cases) {
        engine::Preferences::Get().SetInt("SHOW_RATE_APP_ALERT", 0);
        engine::Preferences::Get().SetInt("PLAY_COUNTER", 6);
        scripted::Script script;
        script.review = {.requestError = c.requestError, .launchError = c.launchError};
        // Installed before the lobby is entered, because the prompt starts from the lobby itself.
        // Flag 0 and six matches make it due.
        PlatformServices::Install(scripted::MakeServices(script));
        ASSERT_NE(EnterLobby(), nullptr);
        // The scripted store answers each step a frame later.
        for (int frame = 0; frame < 4; ++frame) Frame();
        EXPECT_EQ(engine::Preferences::Get().GetInt("SHOW_RATE_APP_ALERT"), c.stored) << c.requestError << c.launchError;
    }
}

}  // namespace
