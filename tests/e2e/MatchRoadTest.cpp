/*
 * Drives the client through whole matches with simulated taps and drags, and checks both the
 * screen objects and the packets that the loopback servers recorded. All progress comes from one
 * step: it advances a shared clock, sends the match's due packets and runs a client frame. The
 * waiting, tapping and dragging helpers are built on that step, so nothing in a test moves unless
 * frames are run. Each test enters the lobby first, then alternates an action with a wait for its
 * effect. The waits matter, because a tap checks at once whether its target can be reached, and
 * popups and pages need frames to arrive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "../app/scene/SceneTestSupport.h"
#include "../support/PointerReach.h"
#include "DevRunClient.h"
#include "app/components/SceneComponentTypes.h"
#include "app/core/Constants.h"
#include "battle/BattleTypes.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "devmatch/Match.h"
#include "devmatch/Rooms.h"
#include "devmatch/Scenario.h"
#include "devworld/DevEdge.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Faces.h"
#include "engine/Input.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "engine/platform/FaceArt.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SdlSession.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptedServices.h"
#include "popups/Popup_CreateRoom.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GameResult_SinglePlay.h"
#include "popups/Popup_GameResult_Statistics.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_ModeLobby.h"
#include "popups/Popup_Rooms.h"
#include "popups/Popup_SelectMode.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Lobby.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Home.h"
#include "social/Popup_Menu.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"
#include "ui/TabView.h"
#include "update_server/UpdateServer.h"

namespace {

using loopback::LoopbackServer;
using namespace std::chrono_literals;

// The road from the lobby into a match and back, as a person plays it in a
// development run: the game's own scenes and popups, every server on loopback
// (the update server, the development world, and its edge server seating the
// player in the scripted match and its rooms, as dev-world composes them).
// The match plays on a clock that the frames step, so its waves come in
// frames rather than seconds. With MATCH_ROAD_SCREENSHOTS set to a folder,
// each stage is drawn off-screen into it.
class MatchRoadTest : public scene_test::SceneTest {
protected:
    // Members are built in the order of their declaration, not of this list. That order matters:
    // the edge server must exist before its port is handed to the development world, and the match
    // must exist before the rooms are started in it. The players file lies beside the user data
    // folder rather than in it, because the suffix is appended to the folder's own path, so the
    // destructor removes it separately.
    MatchRoadTest()
        : playersFile_(userData_.path().string() + "_players.json"),
          players_(playersFile_, *devworld::StarterKit::FromItemsFile(
                                     CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml",
                                     devworld::PlayerStore::kSingleDeckSize)),
          edge_({.role = LoopbackServer::Role::Edge}),
          dev_(players_, {.edgePort = edge_.port()}),
          match_(*devmatch::Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json"),
                 [this] { return now_.load(); }),
          rooms_(devworld::DevEdge::StartIn(match_)) {
        if (const char* folder = std::getenv("MATCH_ROAD_SCREENSHOTS")) InstallFaces(folder);
        // The client reads the server's time off its wall clock: both run on the stepped clock.
        engine::Time::SetWallClock([this] { return now_.load(); });
        // The client is given the ports and addresses of servers that already exist, since member
        // construction is over before this body runs. No scene is entered here; each test does
        // that, after the guest, the rooms and both handlers are in place.
        e2e::SetUpDevRunClient(world_.port(), updates_.UrlPrefix(), scripted::MakeServices(e2e::DevRunScript()));
        e2e::FirstGuestPastTheTutorial(players_);
        e2e::AddTheDevRooms(rooms_);
        // The handlers produce the direct answers to requests. What the match sends by itself as
        // time passes does not come through them, but through Step, which forwards the due
        // packets.
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        edge_.SetHandler([this](const Packet& request) { return devEdge_.Answer(request); });
    }
    ~MatchRoadTest() override {
        // The teardown has an order: the client lets go of both servers while they still exist,
        // one more frame runs, and then the client's setup is reset. The members are destroyed
        // only after this body.
        e2e::LetTheDevRunClientGo(world_, edge_);
        Frame();
        e2e::ResetDevRunClient();
        // The provider's lambda holds this fixture and its fonts, so it must be taken out before
        // they are destroyed. Without a screenshot folder no provider was installed and there is
        // nothing to undo.
        if (faces_) engine::SetFaceProvider(nullptr);
        std::filesystem::remove(playersFile_);
    }

    // The program's card and hero faces, so that the pictures show the cards.
    void InstallFaces(const std::filesystem::path& folder) {
        shots_ = folder;
        std::filesystem::create_directories(folder);
        // The session is created before the fonts. The members are declared in the same order, so
        // at the end the fonts are destroyed first, while the session still exists.
        faceSession_.emplace();
        faces_.emplace();
        engine::SetFaceProvider([this](const engine::FaceSpec& spec) {
            // The lock lets one caller at a time use the shared fonts, so faces may be requested
            // from more than one thread.
            const std::lock_guard lock(facesMutex_);
            return engine::platform::MakeFace(*faces_, spec);
        });
    }
    // Without a folder this does nothing, so a plain run makes no pictures. A picture that can't
    // be saved fails the test but lets it go on, since the stages after it can still be checked.
    void Shot(const std::string& stage) {
        if (shots_.empty()) return;
        EXPECT_TRUE(engine::platform::SaveScreenshot(engine_, shots_ / (stage + ".png"))) << stage;
    }

    // One frame of `seconds` on the client's and the match's clock.
    void Step(float seconds = 1.0f / 60) {
        // The clock moves first, so that the match finds the packets that have become due by the
        // new time, and the frame comes last. The packets travel over a socket, so the client may
        // see them in this frame or in a later one. Calling Frame alone would leave the match and
        // the wall clock standing still.
        now_ = now_.load() + seconds;
        for (const Packet& packet : match_.Due()) edge_.SendPacket(packet);
        Frame(seconds);
    }
    // Frames until the condition holds, each after a moment for the sockets;
    // false after `maxFrames` or 20 s.
    bool StepUntil(const std::function<bool()>& condition, float seconds = 1.0f / 60, int maxFrames = 4000) {
        // The limit is on real time and uses the steady clock, which the stepped clock doesn't
        // affect. The frame limit bounds game time instead: 4000 frames are about 67 s at the
        // default step and 200 s at 0.05 s. Whichever limit is reached first ends the wait.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (int frame = 0; frame < maxFrames && std::chrono::steady_clock::now() < deadline; ++frame) {
            // A frame runs before the condition is first tested, so even a condition that already
            // holds costs one step.
            Step(seconds);
            if (condition()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Counts over everything the server has received since it started, not since the last call. A
    // test that expects a second packet must therefore wait for a total of 2.
    int Sent(LoopbackServer& server, Packet::Type type) {
        int count = 0;
        for (const auto& packet : server.ReceivedPackets()) count += packet->type == type;
        return count;
    }
    template <class Body>
    std::optional<Body> LastSent(LoopbackServer& server, Packet::Type type) {
        std::optional<Body> body;
        for (const auto& packet : server.ReceivedPackets()) {
            // Each match overwrites the one before, so the newest packet wins. The result is empty
            // if no packet of the type came, or if the newest one can't be read as Body. Callers
            // that dereference it at once first wait until Sent reports such a packet.
            if (packet->type == type) body = Utility::Get<Body>(*packet);
        }
        return body;
    }

    static engine::Vec2 Centre(const engine::SceneObject& object) { return test_support::Centre(object); }
    static bool Under(engine::SceneObject& object) { return test_support::Reachable(object); }
    // The drawn parts (pictures and texts) under `root` that reach past the screen's edges.
    std::vector<std::string> OffScreenParts(const engine::SceneObject& root) const {
        std::vector<std::string> parts;
        const engine::Vec2 screen = engine_.ScreenSize();
        const std::function<void(const engine::SceneObject&, const std::string&)> visit =
            [&](const engine::SceneObject& object, const std::string& path) {
                // An inactive object ends the walk for its whole subtree, since its children
                // aren't shown either. An active object that draws nothing itself is still walked
                // through, because its children may draw.
                if (!object.ActiveSelf()) return;
                const bool drawn = object.GetComponent<engine::Image>() || object.GetComponent<engine::Label>();
                if (drawn) {
                    for (const engine::Vec2 corner : object.Transform().WorldCorners()) {
                        // Half a unit of slack absorbs rounding in the layout. On a screen 1000
                        // wide, a corner at x = 1000.4 passes and one at 1000.6 is reported. The
                        // first corner outside is enough, so an object is listed once at most, by
                        // its path of names from the root.
                        if (corner.x < -0.5f || corner.y < -0.5f || corner.x > screen.x + 0.5f || corner.y > screen.y + 0.5f) {
                            parts.push_back(path);
                            break;
                        }
                    }
                }
                for (const engine::SceneObject* child : object.Children()) visit(*child, path + "/" + child->Name());
            };
        visit(root, root.Name());
        return parts;
    }

    void Tap(engine::SceneObject& object) {
        // The check is made now, without waiting, so the caller must first run the frames that a
        // popup or page needs to settle. A failed assertion leaves only this helper: the failure
        // is recorded, no click is sent, and the calling test continues.
        ASSERT_TRUE(Under(object)) << object.Name() << " is covered or out of view";
        engine::Input::Get().Click(Centre(object));
        Step();
    }
    // A finger pressed on `from`, drawn to `to` over ten frames and lifted.
    void Drag(engine::SceneObject& from, engine::SceneObject& to) {
        engine::Input& input = engine::Input::Get();
        // Both centres are taken before the press, so the path stays fixed even if the dragged
        // object follows the pointer.
        const engine::Vec2 start = Centre(from);
        const engine::Vec2 end = Centre(to);
        input.PointerDown(start);
        Step();
        for (int i = 1; i <= 10; ++i) {
            // Every move has its own frame, so the drag is seen as motion and not as a jump. From
            // x = 100 to x = 200 the pointer goes to 110, 120 and so on, and the tenth move lands
            // exactly on the target before the finger is lifted there.
            input.PointerMove(start + (end - start) * (static_cast<float>(i) / 10));
            Step();
        }
        input.PointerUp(end);
        Step();
    }

    Scene_Lobby* Lobby() { return dynamic_cast<Scene_Lobby*>(GameManager::Get().scene()); }

    // Into the lobby as a new guest, on its home page once it has settled.
    Tab_Home* EnterLobby() {
        Enter("Scene_Login");
        // The lobby is ready in stages: its scene is current and loading is over, then its request
        // for friends has reached the world server, and last the pager rests on the home tab.
        // Tapping earlier could hit a page that is still gliding.
        EXPECT_TRUE(StepUntil([&] { return Lobby() != nullptr && !GameManager::Get().isLoading(); }));
        EXPECT_TRUE(StepUntil([&] { return Sent(world_, Packet::Type::GetFriends) > 0; }));
        Scene_Lobby* lobby = Lobby();
        if (lobby == nullptr) {
            // A function that returns a value can't use the fatal assertions, so a missing lobby
            // is recorded as a failure and reported to the caller as null.
            ADD_FAILURE() << "no lobby";
            return nullptr;
        }
        EXPECT_TRUE(StepUntil([&] { return lobby->tab && lobby->tab->selected() == Scene_Lobby::TAB_HOME && !lobby->tab->lerp; }));
        Tab_Home* home = lobby->Owner().GetComponentInChildren<Tab_Home>();
        if (home == nullptr) ADD_FAILURE() << "no home page";
        return home;
    }
    template <class Popup>
    Popup* WaitForPopup() {
        Popup* popup = nullptr;
        EXPECT_TRUE(StepUntil([&] {
            // The popup is looked up again in every frame, so no stale pointer is kept while
            // popups open and close. If the wait runs out, the failure is recorded and the last
            // lookup is returned, which may be null or a popup that is still hidden.
            popup = GameManager::Get().GetPopup<Popup>();
            return popup != nullptr && !popup->IsHidden();
        }));
        return popup;
    }

    // Starts at the present time in whole seconds and is moved only by Step. It has to be a
    // double: at this size neighbouring float values lie 128 s apart, so adding a sixtieth of a
    // second to a float would change nothing. Being atomic, it can be read from another thread
    // while a frame advances it.
    std::atomic<double> now_{static_cast<double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count())};
    std::filesystem::path playersFile_;
    devworld::PlayerStore players_;
    LoopbackServer world_;
    LoopbackServer edge_;
    devworld::DevWorld dev_;
    devmatch::Match match_;
    devmatch::DevRooms rooms_;
    // Holds on to the players, world, match and rooms declared above, so it must stay below them
    // to be built after them and destroyed before them.
    devworld::DevEdge devEdge_{players_, dev_, match_, &rooms_};
    loopback::UpdateServer updates_;
    std::filesystem::path shots_;
    std::optional<engine::platform::SdlSession> faceSession_;
    std::optional<engine::platform::Fonts> faces_;
    std::mutex facesMutex_;
};

// Follows one versus match through all its stages, so each block relies on the state the one
// before it left: the two spawned cards are the ones merged, and the result popup stays open under
// the statistics.
TEST_F(MatchRoadTest, FromTheLobbyThroughAMatchToTheResultAndBack) {
    Tab_Home* home = nullptr;
    ASSERT_NO_FATAL_FAILURE(home = EnterLobby());
    ASSERT_TRUE(home->btPlay);
    Shot("1_lobby");

    // The play button opens the mode picker; the first mode's cell joins it.
    Tap(home->btPlay->Owner());
    Popup_SelectMode* picker = nullptr;
    // A popup can exist before its modes are listed, and be listed before it is shown, so both are
    // awaited before a cell is looked up and tapped.
    ASSERT_TRUE(StepUntil([&] {
        picker = GameManager::Get().GetPopup<Popup_SelectMode>();
        return picker != nullptr && !picker->listedModes().empty();
    }));
    ASSERT_TRUE(StepUntil([&] { return !picker->IsHidden(); }));
    Shot("2_modes");
    engine::SceneObject* pvp = picker->CellOf(1);
    ASSERT_NE(pvp, nullptr);
    engine::SceneObject* pvpButton = pvp->Search("Cell");
    ASSERT_NE(pvpButton, nullptr);
    Tap(*pvpButton);

    // Matchmaking, then the match scene with its map.
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::JoinRoom) > 0; }));
    EXPECT_EQ(LastSent<JoinRoom>(edge_, Packet::Type::JoinRoom)->mode, 1);
    // The scene pointer is null until the match scene exists, so it is tested before the map flag.
    // The reference below is taken only after this wait.
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->mapLoaded; }));
    Scene_Game& game = *Scene_Game::Get();
    ASSERT_TRUE(StepUntil([&] { return game.initted && !GameManager::Get().isLoading(); }));
    // The picker may be gone or merely hidden; both are accepted. The name lookup comes first, so
    // the popup is dereferenced only if one is still there.
    EXPECT_TRUE(GameManager::Get().popups.Named("Popup_SelectMode").empty() ||
                GameManager::Get().GetPopup<Popup_SelectMode>()->IsHidden());
    Panel_GameDeck* mine = game.myDeck.Get();
    ASSERT_NE(mine, nullptr);
    Shot("3_match");

    // Two spawns by the spawn button fill the first two places with the same card.
    ASSERT_TRUE(game.btSpawnCard);
    Tap(game.btSpawnCard->Owner());
    // The second tap waits until the first request has reached the server, and the exact totals 1
    // and 2 also show that each tap sent one request and no more.
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::GameRollNewCard) == 1; }));
    Tap(game.btSpawnCard->Owner());
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::GameRollNewCard) == 2; }));
    // Looks the slot up afresh on each call, as the deck changes under the test. A null card and a
    // card with id 0 both count as an empty place in the waits below.
    auto placeCard = [&](int place) -> const TItem* {
        const Cell_GameSlot* slot = mine->SlotAtPlace(static_cast<std::uint32_t>(place));
        return slot ? slot->titem() : nullptr;
    };
    ASSERT_TRUE(StepUntil([&] { return placeCard(0) && placeCard(0)->id != 0 && placeCard(1) && placeCard(1)->id != 0; }));
    Shot("4_spawned");

    // A drag of the second card onto the first merges them.
    Cell_GameSlot* first = mine->SlotAtPlace(0);
    Cell_GameSlot* second = mine->SlotAtPlace(1);
    ASSERT_TRUE(first && second);
    Drag(second->Owner(), first->Owner());
    // The packet shows that the client reported the merge; the emptied second place shows that the
    // board followed. Only then is the first place read, where the merged card must stand at level
    // 2.
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::RoomPlayerDeckUpdated) > 0; }));
    ASSERT_TRUE(StepUntil([&] { return placeCard(1) == nullptr || placeCard(1)->id == 0; }));
    ASSERT_NE(placeCard(0), nullptr);
    EXPECT_EQ(placeCard(0)->level, 2);

    // A tap on the first upgrade card asks for its upgrade.
    ASSERT_TRUE(mine->cards[0]);
    Tap(mine->cards[0]->Owner());
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::GameUpgradeCard) > 0; }));
    Shot("5_merged");

    // The waves walk their monsters along the path.
    ASSERT_TRUE(StepUntil([&] { return !game.units().empty(); }, 0.05f));
    for (int i = 0; i < 30; ++i) Step(0.05f);
    Shot("6_wave");
    EXPECT_THAT(OffScreenParts(game.Owner()), ::testing::IsEmpty()) << "the board, its rows and the HUD are in view";

    // The end: the result with its rewards, and the way back to the lobby.
    ASSERT_TRUE(StepUntil([] { return Room::Get() && Room::Get()->state == RoomState::ENDED; }, 0.05f));
    Popup_GameResult* result = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        result = GameManager::Get().GetPopup<Popup_GameResult>();
        return result != nullptr && !result->IsHidden();
    }));
    // About 3.3 s of frames at the default step, so the result has time to settle before it is
    // drawn and measured.
    for (int i = 0; i < 200; ++i) Step();
    Shot("7_result");
    ASSERT_TRUE(result->imgCharacter);
    EXPECT_TRUE(!result->imgCharacter->Enabled() || result->imgCharacter->sprite) << "no blank character block";
    if (engine::SceneObject* contents = result->Owner().Search("Contents")) {
        EXPECT_THAT(OffScreenParts(*contents), ::testing::IsEmpty());
    }
    // The cast is to a reference, so it throws if the analytics service is not the recording one,
    // and the test fails instead of passing without events.
    const auto& events = dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()).events;
    EXPECT_TRUE(std::ranges::any_of(events, [](const auto& e) { return e.name == "Game_Begin"; }));
    EXPECT_TRUE(std::ranges::any_of(events, [](const auto& e) { return e.name == "Game_End"; }));
    // The statistics over the result, and back to it.
    engine::SceneObject* statistics = result->Owner().Search("Statistics");
    ASSERT_NE(statistics, nullptr);
    Tap(*statistics);
    Popup_GameResult_Statistics* stats = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (stats = GameManager::Get().GetPopup<Popup_GameResult_Statistics>()) != nullptr; }));
    for (int i = 0; i < 60; ++i) Step();
    Shot("7b_statistics");
    engine::SceneObject* close = stats->Owner().Search("Close");
    ASSERT_NE(close, nullptr);
    Tap(*close);
    // Closing is checked by a new lookup, because the old statistics pointer must not be used once
    // the popup is closed. The result popup below it is still needed for the way to town.
    ASSERT_TRUE(StepUntil([] { return GameManager::Get().GetPopup<Popup_GameResult_Statistics>() == nullptr; }));
    engine::SceneObject* town = result->Owner().Search("Town");
    ASSERT_NE(town, nullptr);
    Tap(*town);
    ASSERT_TRUE(StepUntil([&] { return Lobby() != nullptr && !GameManager::Get().isLoading(); }));
    // Leaving by the town button must also drop the room, so that the lobby doesn't begin with the
    // finished match still set.
    EXPECT_EQ(Room::Get(), nullptr);
    // The lobby is fetched again after the match scene; the home page pointer from the start
    // belongs to the earlier visit and is not used any more.
    Scene_Lobby& again = *Lobby();
    EXPECT_TRUE(StepUntil([&] { return again.tab && again.tab->selected() == Scene_Lobby::TAB_HOME && !again.tab->lerp; }));
    ASSERT_TRUE(again.txtName);
    EXPECT_EQ(again.txtName->text, MyPlayer::Get()->tplayer().public_->name);
    Shot("8_back");
}

// The other way in: the room list, a room of one's own made with the form,
// its lobby, and the match started from there.
TEST_F(MatchRoadTest, FromTheRoomListThroughARoomOfOnesOwnIntoTheMatch) {
    Tab_Home* home = nullptr;
    ASSERT_NO_FATAL_FAILURE(home = EnterLobby());
    // EnterLobby reports its failures as non-fatal ones, which the assertion above lets through.
    // This null check is what stops the test when there is no home page.
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->btRoomList);
    Tap(home->btRoomList->Owner());
    Popup_Rooms* rooms = WaitForPopup<Popup_Rooms>();
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::GetRooms) > 0; }));
    for (int i = 0; i < 10; ++i) Step();
    Shot("r1_rooms");

    // Create: the picker offers the friendship modes, the form makes the room.
    engine::SceneObject* create = rooms->Owner().Search("Create");
    ASSERT_NE(create, nullptr);
    Tap(*create);
    Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !picker->listedModes().empty(); }));
    // Compares the whole list, so an extra mode, a missing one or another order fails. The picker
    // opened from the play button isn't held to this list.
    EXPECT_EQ(picker->listedModes(), (std::vector<int>{RoomMode::FRIENDSHIP_PVP, RoomMode::FRIENDSHIP_COOPERATIVE}));
    Tap(*picker->CellOf(RoomMode::FRIENDSHIP_PVP)->Search("Cell"));
    Popup_CreateRoom* form = WaitForPopup<Popup_CreateRoom>();
    ASSERT_NE(form, nullptr);
    Shot("r2_form");
    engine::SceneObject* ok = form->Owner().Search("OK");
    ASSERT_NE(ok, nullptr);
    Tap(*ok);
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::CreateRoom) > 0; }));
    // Ties the tapped cell to the request: the mode picked two popups earlier must be the one the
    // form sends. The wait above makes the dereference valid.
    EXPECT_EQ(LastSent<CreateRoom>(edge_, Packet::Type::CreateRoom)->mode, RoomMode::FRIENDSHIP_PVP);

    // The room's lobby, with the player as its master, starts the match.
    Popup_ModeLobby* lobby = WaitForPopup<Popup_ModeLobby>();
    ASSERT_NE(lobby, nullptr);
    for (int i = 0; i < 20; ++i) Step();
    Shot("r3_room_lobby");
    if (engine::SceneObject* contents = lobby->Owner().Search("Contents")) {
        EXPECT_THAT(OffScreenParts(*contents), ::testing::IsEmpty());
    }
    // The start button must exist and be active before it is tapped; the first operand keeps an
    // unset reference from being dereferenced.
    ASSERT_TRUE(lobby->btStartGame && lobby->btStartGame->ActiveSelf());
    Tap(*lobby->btStartGame);
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->mapLoaded; }));
    // The loaded scene alone doesn't mean that the match runs, so the room's own state is awaited
    // too. The 60 long frames after it play 3 s of the match.
    ASSERT_TRUE(StepUntil([] { return Room::Get() && Room::Get()->state == RoomState::PLAYING; }));
    for (int i = 0; i < 60; ++i) Step(0.05f);
    Shot("r4_match");
    EXPECT_EQ(Room::Get()->mode, RoomMode::FRIENDSHIP_PVP);
}

// The single play without a wait: the limited mode joins at once and ends on
// its own result, which fits the screen.
// The match's menu button opens the settings, whose leave button asks
// first; the match ends at once as a loss and shows its result.
TEST_F(MatchRoadTest, AVersusMatchIsLeftFromItsMenuAndEndsAsALoss) {
    Tab_Home* home = nullptr;
    ASSERT_NO_FATAL_FAILURE(home = EnterLobby());
    ASSERT_NE(home, nullptr);
    Tap(home->btPlay->Owner());
    Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !picker->listedModes().empty(); }));
    ASSERT_NE(picker->CellOf(RoomMode::PVP), nullptr);
    Tap(*picker->CellOf(RoomMode::PVP)->Search("Cell"));
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->mapLoaded; }));
    Scene_Game& game = *Scene_Game::Get();
    ASSERT_TRUE(StepUntil([&] { return game.initted && !GameManager::Get().isLoading(); }));
    // The match must be running before it is left, so that the loss below comes from leaving and
    // not from a match that never began.
    ASSERT_TRUE(StepUntil([] { return Room::Get() && Room::Get()->state == RoomState::PLAYING; }));

    ASSERT_TRUE(game.btSettings);
    Tap(game.btSettings->Owner());
    Popup_Menu* menu = WaitForPopup<Popup_Menu>();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 30; ++i) Step();
    Shot("l1_settings");
    ASSERT_TRUE(menu->panelLeaveRoom && menu->panelLeaveRoom->ActiveSelf());
    Tap(*menu->panelLeaveRoom->Search("Leave"));
    Popup_Alert* question = WaitForPopup<Popup_Alert>();
    ASSERT_NE(question, nullptr);
    // Half a second of frames lets the question settle over the menu, since Tap fails at once on a
    // button that is still covered or out of view.
    for (int i = 0; i < 30; ++i) Step();
    Tap(question->btYes->Owner());
    // The exact count shows that the answer sent one request to leave. Until the question is
    // answered, the test has not asked the server for anything of the kind.
    ASSERT_TRUE(StepUntil([&] { return Sent(edge_, Packet::Type::LeaveRoom) == 1; }));
    Popup_GameResult* result = WaitForPopup<Popup_GameResult>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Room::Get()->state, RoomState::ENDED);
    // The loss is read from the room: the winning team is the bot's, not the player's.
    EXPECT_EQ(Room::Get()->troom.winnerTeamTag, devmatch::Match::kBotTeam);
    for (int i = 0; i < 100; ++i) Step();
    Shot("l2_left");
}

// Takes the same road through the mode picker as the versus matches, but waits for a different
// result popup, so a match that ended on the versus result would fail here.
TEST_F(MatchRoadTest, TheLimitedSinglePlayJoinsAtOnceAndEndsOnItsResult) {
    Tab_Home* home = nullptr;
    ASSERT_NO_FATAL_FAILURE(home = EnterLobby());
    ASSERT_NE(home, nullptr);
    Tap(home->btPlay->Owner());
    Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !picker->listedModes().empty(); }));
    ASSERT_NE(picker->CellOf(RoomMode::SINGLE_LIMITED), nullptr);
    Tap(*picker->CellOf(RoomMode::SINGLE_LIMITED)->Search("Cell"));
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->mapLoaded; }));
    EXPECT_EQ(Room::Get()->mode, RoomMode::SINGLE_LIMITED);
    // Plays 5 s of match time in long frames for the picture. The wait for the result then goes on
    // at the default step, with up to about 67 s more of match time.
    for (int i = 0; i < 100; ++i) Step(0.05f);
    Shot("s1_limited");
    Popup_GameResult_SinglePlay* result = WaitForPopup<Popup_GameResult_SinglePlay>();
    ASSERT_NE(result, nullptr);
    for (int i = 0; i < 100; ++i) Step();
    Shot("s2_limited_result");
    if (engine::SceneObject* contents = result->Owner().Search("Contents")) {
        EXPECT_THAT(OffScreenParts(*contents), ::testing::IsEmpty());
    }
    engine::SceneObject* town = result->Owner().Search("Town");
    ASSERT_NE(town, nullptr);
    Tap(*town);
    EXPECT_TRUE(StepUntil([&] { return Lobby() != nullptr && !GameManager::Get().isLoading(); }));
}

}  // namespace
