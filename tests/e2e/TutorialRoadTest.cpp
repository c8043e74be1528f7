#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "../support/PointerReach.h"
#include "DevRunClient.h"
#include "app/components/SceneComponentTypes.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/Constants.h"
#include "battle/BattleTypes.h"
#include "battle/Scene_Game.h"
#include "battle/Tutorial_InGame.h"
#include "data/LocalizerUtility.h"
#include "devmatch/Match.h"
#include "devmatch/Scenario.h"
#include "devworld/DevEdge.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Input.h"
#include "engine/Scenes.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/platform/Offscreen.h"
#include "popups/Popup_CardInfo.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "platform/PlatformServices.h"
#include "platform/PurchaseManager.h"
#include "platform/ScriptedServices.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_RankTierChanged.h"
#include "popups/Popup_SelectMode.h"
#include "screens/LoginPatcher.h"
#include "screens/Scene_Lobby.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Home.h"
#include "screens/Tab_Items.h"
#include "screens/Tutorial_Lobby.h"
#include "server/LoopbackServer.h"
#include "social/Popup_CreateAccount.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"
#include "ui/Cell_Card.h"
#include "ui/Popup_Alert.h"
#include "ui/TabView.h"
#include "ui/UIMultiSectionTableView.h"
#include "ui/UICursor.h"
#include "update_server/UpdateServer.h"

namespace {

using loopback::LoopbackServer;
using namespace std::chrono_literals;

std::string Speech(int messageLevel, int step) {
    return LocalizerUtility::L("Tutorial_Lobby_" + std::to_string(messageLevel) + "_" + std::to_string(step));
}

// A brand-new guest's whole tutorial, with every server on loopback at ports
// the system chose: the update server, the development world on the world
// connection, and on the edge one the world's sign-in and the scripted
// matches, dispatched as the development program does. The game's own
// login, lobby and match scenes run frame by frame from an empty data
// folder; the matches run on a clock the frames step, which is also the
// client's wall clock.
class TutorialRoadTest : public scene_test::SceneTest {
protected:
    TutorialRoadTest()
        : playersFile_(userData_.path().string() + "_players.json"),
          players_(playersFile_, *devworld::StarterKit::FromItemsFile(CLIENT_SOURCE_DIR "/resources/EmbeddedResources/Items.xml",
                                                                       devworld::PlayerStore::kSingleDeckSize)),
          edge_({.role = LoopbackServer::Role::Edge}),
          dev_(players_, {.edgePort = edge_.port()}),
          match_(Load("scenario.json"), [this] { return now_.load(); }) {
        match_.AddScenario(Load("tutorial.json"));
        match_.AddScenario(Load("tutorial_coop.json"));
        engine::Time::SetWallClock([this] { return now_.load(); });
        scripted::Script script = e2e::DevRunScript();
        // A device without a rewarded video: the tutorial needs none.
        script.video.ready = false;
        e2e::SetUpDevRunClient(world_.port(), updates_.UrlPrefix(), scripted::MakeServices(script));
        world_.SetHandler([this](const Packet& request) { return dev_.AnswerWorld(request); });
        edge_.SetHandler([this](const Packet& request) { return devEdge_.Answer(request); });
    }
    ~TutorialRoadTest() override {
        e2e::LetTheDevRunClientGo(world_, edge_);
        Frame();
        e2e::ResetDevRunClient();
        std::filesystem::remove(playersFile_);
    }

    static devmatch::Scenario Load(const char* file) {
        std::optional<devmatch::Scenario> scenario =
            devmatch::Scenario::FromFile(std::filesystem::path(CLIENT_SOURCE_DIR "/tools/devmatch") / file);
        EXPECT_TRUE(scenario.has_value()) << file;
        return scenario ? std::move(*scenario) : devmatch::Scenario{};
    }

    // One frame on the client and on the match's clock.
    void Step(float seconds = 1.0f / 30) {
        now_ = now_.load() + seconds;
        for (const Packet& packet : match_.Due()) edge_.SendPacket(packet);
        Frame(seconds);
    }
    // Frames until the condition holds, as test_support::StepsUntil takes
    // them; false after 6000 frames (200 s of the game's clock) or 5 s.
    bool Until(const std::function<bool()>& condition) {
        int frames = 0;
        return test_support::StepsUntil(
            [&] {
                if (++frames <= 6000) Step();
            },
            condition);
    }

    static engine::Vec2 Centre(engine::SceneObject& object) { return test_support::Centre(object); }
    static bool Reachable(engine::SceneObject& object) { return test_support::Reachable(object); }
    // Once the object can be reached: pages glide, masks and popups fade in first.
    void Tap(engine::SceneObject& object) {
        ASSERT_TRUE(Until([&] { return Reachable(object); })) << object.Name() << " is out of reach";
        engine::Input::Get().Click(Centre(object));
        Step();
    }

    Tutorial_Lobby* Tutorial() { return Tutorial_Lobby::Get(); }
    Tab_Home& Home() { return *Tutorial()->tabHome.Get(); }
    TabView& Pager() { return *Tutorial()->tabBar.Get(); }
    bool InLobby() {
        return engine::Scenes::Get().ActiveName() == Scene_Lobby::kSceneName && !GameManager::Get().isLoading() &&
               Tutorial() != nullptr;
    }
    // The panel is up with the whole text typed, and the mask waits for a tap.
    bool Says(const std::string& text) {
        Tutorial_Lobby* tutorial = Tutorial();
        return tutorial && tutorial->PanelShown() && tutorial->txtChat->text == text &&
               tutorial->btMask->onClick.RuntimeListenerCount() == 1;
    }
    // Taps through the talks, each once its text is typed.
    void TapThrough(int messageLevel, std::initializer_list<int> steps, std::vector<Utility::FormatArg> args = {}) {
        for (const int step : steps) {
            SCOPED_TRACE("speech " + std::to_string(messageLevel) + "_" + std::to_string(step));
            const std::string speech = Tutorial_Lobby::GetTutorialMessage(messageLevel, step, args);
            ASSERT_TRUE(Until([&] { return Says(speech); }))
                << "the panel shows \"" << (Tutorial() ? Tutorial()->txtChat->text : "(no tutorial)") << "\"";
            Tap(Tutorial()->btMask->Owner());
        }
    }
    bool MaskGone() { return !Tutorial()->PanelShown() && !Tutorial()->cgMask->blocksRaycasts; }
    // The newest cursor the lobby tutorial shows sits on `target`.
    bool PointsAt(engine::SceneObject& target) {
        for (const auto& shown : Tutorial()->cursors()) {
            UICursor* cursor = shown.Get();
            if (cursor && cursor->Owner().ActiveInHierarchy() && cursor->Owner().Parent() == &target) return true;
        }
        return false;
    }
    template <class T>
    T* Shown() {
        T* popup = GameManager::Get().GetPopup<T>();
        return popup && !popup->IsHidden() ? popup : nullptr;
    }
    template <class T>
    T* WaitFor() {
        T* popup = nullptr;
        EXPECT_TRUE(Until([&] { return (popup = Shown<T>()) != nullptr; })) << typeid(T).name() << " never opens";
        return popup;
    }
    void TapChild(engine::SceneObject& root, const std::string& name) {
        engine::SceneObject* child = root.Search(name);
        ASSERT_NE(child, nullptr) << name;
        Tap(*child);
    }

    std::vector<int> JoinedModes() {
        std::vector<int> modes;
        for (const auto& packet : edge_.ReceivedPackets()) {
            if (packet->type != Packet::Type::JoinRoom) continue;
            if (const std::optional<JoinRoom> join = Utility::Get<JoinRoom>(*packet)) modes.push_back(join->mode);
        }
        return modes;
    }
    std::vector<bool> PausesSent() {
        std::vector<bool> pauses;
        for (const auto& packet : edge_.ReceivedPackets()) {
            if (packet->type != Packet::Type::PauseGame) continue;
            if (const std::optional<PauseGame> pause = Utility::Get<PauseGame>(*packet)) pauses.push_back(pause->pause);
        }
        return pauses;
    }
    static Tab_Items& Items() {
        Tab_Items* found = GameManager::Get().scene()->Owner().GetComponentInChildren<Tab_Items>(true);
        return found->Page();
    }
    // The list's column that shows the card, if it is in view.
    static engine::SceneObject* ListColumnOf(Tab_Items& items, int dataID) {
        for (engine::SceneObject* row : items.table->cells()) {
            for (int c = 0; c < Tab_Items::MaxColumns; ++c) {
                engine::SceneObject* column = row->FindChild(std::to_string(c));
                Cell_Card* cell = column ? Utility::Get<Cell_Card>(*column, "Cell_Card") : nullptr;
                if (cell && column->ActiveSelf() && cell->titem() && cell->titem()->dataID == dataID) return column;
            }
        }
        return nullptr;
    }
    int RankPoints() { return MyPlayer::Get() ? MyPlayer::Get()->tplayer().public_->rankEXP : -1; }

    // Off-screen pictures of the moments worth a look, into the folder the
    // environment names; none without one.
    void Shot(const std::string& name) {
        const char* folder = std::getenv("TUTORIAL_ROAD_SHOTS");
        if (folder == nullptr) return;
        engine::platform::SaveScreenshot(engine_, std::filesystem::path(folder) / (name + ".png"));
    }

    // What the in-match tutorial showed during a match.
    struct TipsSeen {
        bool spawn = false, heroSkill = false, merge = false, bossTimer = false;
        int spawnsPressed = 0;
    };
    static bool Up(const engine::Handle<engine::SceneObject>& tip) { return tip && tip->ActiveInHierarchy(); }

    // The tutorial match of `mode` from the press that joined it to the
    // lobby it ends in: whenever the spawn tip holds the match the player
    // presses the button it points at, the match plays to its result, and
    // the result's town button leads back.
    TipsSeen PlayTutorialMatch(int mode, const std::string& shotName) {
        TipsSeen seen;
        PlayMatch(mode, shotName, seen);
        return seen;
    }
    void PlayMatch(int mode, const std::string& shotName, TipsSeen& seen) {
        ASSERT_TRUE(Until([] { return Scene_Game::Get() && Scene_Game::Get()->mapLoaded && Scene_Game::Get()->initted; }))
            << "the match scene of mode " << mode << " never starts";
        ASSERT_NE(Room::Get(), nullptr);
        EXPECT_EQ(Room::Get()->mode, mode);
        Tutorial_InGame* tips = Tutorial_InGame::Get();
        ASSERT_NE(tips, nullptr);
        const std::size_t pausesBefore = PausesSent().size();
        int sinceSpawn = 0;
        // A picture of each tip the first time it is up, once it has slid in.
        const auto note = [&](bool& was, const engine::Handle<engine::SceneObject>& tip, const char* name) {
            if (was || !Up(tip)) return;
            was = true;
            for (int i = 0; i < 45; ++i) Step();
            Shot(shotName + "_" + name);
        };
        ASSERT_TRUE(Until([&] {
            note(seen.spawn, tips->spawnCardTip, "spawn");
            note(seen.heroSkill, tips->heroSkillTip, "hero");
            note(seen.merge, tips->mergeCardTip, "merge");
            note(seen.bossTimer, tips->bossTimerTip, "boss");
            const bool held = tips->paused() && PausesSent().size() > pausesBefore && PausesSent().back();
            EXPECT_TRUE(!held || Up(tips->spawnCardTip));
            // The player follows the tip: at once when it holds the match, else
            // once the last spawn had time to come back.
            if (held || (Up(tips->spawnCardTip) && ++sinceSpawn > 30)) {
                ++seen.spawnsPressed;
                sinceSpawn = 0;
                // The match's buttons are drawn by its camera.
                engine::Input::Get().Click(engine::WorldToScreenPoint(
                    nullptr, Scene_Game::Get()->btSpawnCard->Owner().Transform().Position().xy()));
            }
            return Shown<Popup_GameResult>() != nullptr;
        })) << "the match never ends in its result";
        // Every hold was let go by a spawn (each spawn also sends a resume of its own).
        const std::vector<bool> pauses = PausesSent();
        for (std::size_t i = pausesBefore + 1; i < pauses.size(); ++i) EXPECT_FALSE(pauses[i] && pauses[i - 1]) << i;
        EXPECT_TRUE(pauses.size() == pausesBefore || !pauses.back());
        Popup_GameResult* result = WaitFor<Popup_GameResult>();
        ASSERT_NE(result, nullptr) << "the match never ends in its result";
        TapChild(result->Owner(), "Town");
        ASSERT_TRUE(Until([&] { return InLobby(); })) << "the result never leads back to the lobby";
    }

    std::filesystem::path playersFile_;
    devworld::PlayerStore players_;
    LoopbackServer world_{{.role = LoopbackServer::Role::World}};
    LoopbackServer edge_;
    devworld::DevWorld dev_;
    loopback::UpdateServer updates_;
    std::atomic<double> now_{2'000'000'000.0};
    devmatch::Match match_;
    devworld::DevEdge devEdge_{players_, dev_, match_, nullptr};
};

TEST_F(TutorialRoadTest, ANewGuestIsLedFromTheFirstSignInThroughBothTutorialsToTheEnding) {
    ASSERT_TRUE(std::filesystem::is_empty(userData_.path()));
    Enter("Scene_Login");
    ASSERT_TRUE(Until([&] { return InLobby(); }));
    EXPECT_EQ(RankPoints(), 0);
    EXPECT_EQ(Tutorial_Lobby::GetTutorialLevel(), 1);

    // Level 1: the introduction, the five cards, the first match.
    ASSERT_TRUE(Until([&] { return Says(Speech(1, 1)); }));
    Shot("1_first_speech");
    TapThrough(1, {1, 2, 3});
    Popup_GotItems* reveal = WaitFor<Popup_GotItems>();
    ASSERT_NE(reveal, nullptr);
    engine::SceneObject* revealed = reveal->Owner().Search("OK");
    ASSERT_NE(revealed, nullptr);
    ASSERT_TRUE(Until([&] { return Reachable(*revealed); }));
    for (int i = 0; i < 60; ++i) Step();  // the cells come in after the box opens
    Shot("1_first_cards");
    TapChild(reveal->Owner(), "OK");
    TapThrough(1, {5});
    ASSERT_TRUE(Until([&] { return MaskGone() && PointsAt(Home().btTutorialPlay->Owner()); }));
    // The pointer is drawn as a hand, not as a bare box.
    ASSERT_TRUE(Tutorial()->cursors().back()->image);
    EXPECT_TRUE(static_cast<bool>(Tutorial()->cursors().back()->image->sprite));
    Shot("1_play_cursor");
    Tap(Home().btTutorialPlay->Owner());
    ASSERT_TRUE(Until([&] { return JoinedModes().size() == 1; }));
    EXPECT_EQ(JoinedModes().back(), Tutorial_Lobby::kPvpTutorialMode);
    const TipsSeen first = PlayTutorialMatch(Tutorial_Lobby::kPvpTutorialMode, "1_match");
    EXPECT_TRUE(first.spawn);
    EXPECT_GE(first.spawnsPressed, 5);
    EXPECT_TRUE(first.merge);
    ASSERT_TRUE(Until([&] { return RankPoints() == 50; })) << "the match's progress never reaches the lobby";
    EXPECT_EQ(Tutorial_Lobby::GetTutorialLevel(), 3);

    // Level 3: the cards page's lesson, then the second match. There is no
    // achievement to collect yet, so the lesson goes from its talk to the cards tab.
    TapThrough(2, {1, 2, 3});
    engine::SceneObject& itemsTab = Pager().buttons.at(Scene_Lobby::TAB_ITEMS)->Owner();
    ASSERT_TRUE(Until([&] { return MaskGone() && PointsAt(itemsTab); })) << "no cursor on the cards tab";
    // Nothing of the first level's play step is left over.
    EXPECT_FALSE(PointsAt(Home().btTutorialPlay->Owner()));
    Shot("3_cards_tab_cursor");
    Tap(itemsTab);
    ASSERT_TRUE(Until([&] { return Pager().selected() == Scene_Lobby::TAB_ITEMS && !Pager().lerp; }));
    Tab_Items& items = Items();
    ASSERT_TRUE(items.isGuideMode());
    engine::SceneObject* guided = nullptr;
    ASSERT_TRUE(Until([&] { return (guided = ListColumnOf(items, Tab_Items::kGuideCardID)) != nullptr; }))
        << "the lesson's card is not in the list";
    Tap(*guided->FindChild("Cell_Card"));
    // The card's sheet opens in the lesson's guide: only its Equip leads on.
    Popup_CardInfo* sheet = nullptr;
    ASSERT_TRUE(Until([&] { return (sheet = Shown<Popup_CardInfo>()) != nullptr; })) << "the card's sheet never opens";
    engine::SceneObject& equip = sheet->btEquip->Owner();
    ASSERT_TRUE(Until([&] { return UICursor::Find(equip) != nullptr; })) << "no cursor on the sheet's equip";
    Shot("3_card_sheet");
    Tap(equip);
    ASSERT_TRUE(Until([&] { return items.panelSetCardGuide->ActiveInHierarchy(); })) << "the equip mode never opens";
    Shot("3_equip");
    Tap(*items.deckCells.at(0));
    TapThrough(2, {6});
    engine::SceneObject& homeTab = Pager().buttons.at(Scene_Lobby::TAB_HOME)->Owner();
    ASSERT_TRUE(Until([&] { return MaskGone() && PointsAt(homeTab); })) << "no cursor on the home tab";
    Tap(homeTab);
    ASSERT_TRUE(Until([&] { return Pager().selected() == Scene_Lobby::TAB_HOME && PointsAt(Home().btTutorialPlay->Owner()); }));
    Tap(Home().btTutorialPlay->Owner());
    ASSERT_TRUE(Until([&] { return JoinedModes().size() == 2; }));
    EXPECT_EQ(JoinedModes().back(), Tutorial_Lobby::kPvpTutorialMode);
    const TipsSeen second = PlayTutorialMatch(Tutorial_Lobby::kPvpTutorialMode, "3_match");
    EXPECT_FALSE(second.spawn);
    EXPECT_TRUE(second.bossTimer);
    EXPECT_TRUE(second.heroSkill);
    ASSERT_TRUE(Until([&] { return RankPoints() == 99; })) << "the second match's progress never reaches the lobby";

    // Level 4: the nickname, the promotion to the first rank tier. The
    // lobby began with the second match's play step; the push left nothing of it.
    TapThrough(4, {1});
    EXPECT_FALSE(PointsAt(Home().btTutorialPlay->Owner()));
    EXPECT_FALSE(Pager().locked());
    TapThrough(4, {2});
    Popup_CreateAccount* dialog = WaitFor<Popup_CreateAccount>();
    ASSERT_NE(dialog, nullptr) << "the nickname dialog never opens";
    ASSERT_TRUE(Until([&] { return Reachable(*dialog->Owner().Search("OK")); }));
    Shot("4_nickname");
    ASSERT_TRUE(dialog->input);
    dialog->input->SetText("Newcomer");
    TapChild(dialog->Owner(), "OK");
    ASSERT_TRUE(Until([&] { return MyPlayer::Get()->tplayer().public_->name == "Newcomer"; }));
    TapThrough(4, {4, 5}, {Utility::FormatArg(std::string("Newcomer"))});
    Popup_RankTierChanged* promotion = WaitFor<Popup_RankTierChanged>();
    ASSERT_NE(promotion, nullptr) << "the promotion never shows";
    Shot("4_first_tier");
    promotion->OnOK();

    // Level 5: the co-operative lesson, its ticket and its match.
    TapThrough(5, {1, 2, 3});
    ASSERT_TRUE(Until([&] { return MaskGone() && PointsAt(Home().btTutorialPlay->Owner()); }));
    Tap(Home().btTutorialPlay->Owner());
    Popup_SelectMode* picker = WaitFor<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    engine::SceneObject* coop = nullptr;
    ASSERT_TRUE(Until([&] { return (coop = picker->CellOf(RoomMode::COOPERATIVE)) != nullptr; }));
    Shot("5_mode_picker");
    Tap(*coop->FindChild("Cell"));
    ASSERT_TRUE(Until([&] { return JoinedModes().size() == 3; })) << "the co-operative lesson never joins";
    EXPECT_EQ(JoinedModes().back(), Tutorial_Lobby::kCoopTutorialMode);
    // No video is asked for: the lesson buys its one ticket itself.
    std::vector<int> bought;
    for (const auto& packet : world_.ReceivedPackets()) {
        if (packet->type == Packet::Type::BuyCashItem) bought.push_back(Utility::Get<BuyCashItem>(*packet)->itemID);
    }
    EXPECT_EQ(bought, (std::vector<int>{Tutorial_Lobby::kCoopTicketID}));
    const TipsSeen coopTips = PlayTutorialMatch(Tutorial_Lobby::kCoopTutorialMode, "5_match");
    EXPECT_FALSE(coopTips.spawn || coopTips.bossTimer);
    ASSERT_TRUE(Until([&] { return RankPoints() == 100 && !Tutorial_Lobby::IsAvailable(); }));
    EXPECT_TRUE(Tutorial_Lobby::IsFirstCoop());

    // Back in the lobby the lesson collects the first co-operative reward and ends.
    TapThrough(5, {4, 5});
    Popup_GotItems* reward = WaitFor<Popup_GotItems>();
    ASSERT_NE(reward, nullptr);
    TapChild(reward->Owner(), "OK");
    TapThrough(5, {6});
    ASSERT_TRUE(Until([&] { return MaskGone() && !Tutorial_Lobby::IsFirstCoop(); }));
    EXPECT_EQ(Tutorial_Lobby::GetTutorialLevel(), -1);
    // The ending reports the scene, and the lobby is the player's: every page, no cursor.
    ASSERT_TRUE(Until([&] {
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type == Packet::Type::TrackScene && Utility::Get<TrackScene>(*packet)->name == Scene_Lobby::kSceneName) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_FALSE(Pager().locked());
    EXPECT_TRUE(Tutorial()->cursors().empty());
    EXPECT_GE(MyPlayer::Get()->tplayer().public_->rankEXP, Tutorial_Lobby::kTutorialRankPoints);
    Shot("5_after_the_ending");
}

}  // namespace
