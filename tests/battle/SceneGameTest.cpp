/*
 * Drives the match scene with packets and direct calls and checks what it then holds: units, map,
 * boards, labels, popups and music. A test usually builds a room, enters it and gets the live
 * Scene_Game; from then on Push delivers a packet and Settle runs the frames in which replaced
 * views and finished labels go away. Order matters, because a replaced view ends some frames after
 * its successor is in place, so counts and handles are read after Settle. The room, the popups,
 * the definitions and the loaded scenes are reached through process-wide objects, so a test that
 * enters twice must first leave the earlier match completely.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchSceneFixture.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/MatchDisplay.h"
#include "battle/Panel_GameDeck.h"
#include "engine/widgets/Button.h"
#include "data/ResourceMap.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Input.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "social/Popup_Menu.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace battle_test {
namespace {

constexpr int kMonster = 301;  // a unit definition of the built-in data set
constexpr int kEnemy = 2;

// The defaults give a living enemy with full health, so a test only has to choose the id. The id
// is the key by which the scene finds the unit again, so reusing one means the same unit.
TUnit Unit(std::int64_t id, std::uint32_t deckID = 1, int dataID = kMonster) {
    TUnit unit;
    unit.id = id;
    unit.type = kEnemy;
    unit.dataID = dataID;
    unit.deckID = deckID;
    unit.hp = unit.maxHP = 100;
    return unit;
}

UnitJoined Joined(std::int64_t id) {
    UnitJoined joined;
    joined.unit = std::make_unique<TUnit>(Unit(id));
    return joined;
}

// The map id travels inside the field record and the units beside it. An empty list is allowed and
// gives a map without monsters, as the opening test needs.
WelcomeField Welcome(std::int32_t mapID, std::vector<std::int64_t> units) {
    WelcomeField welcome;
    welcome.field = std::make_unique<TField>();
    welcome.field->dataID = mapID;
    for (std::int64_t id : units) welcome.units.push_back(Unit(id));
    return welcome;
}

// A room of our own, without a scenario: two players, the scene waits for the map.
class SceneGameTest : public MatchSceneTest {
protected:
    // Only the local player's card places and upgrades can be varied; the opponent is always given
    // 15 and 5. The room is already PLAYING, so the scene skips its opening, but no map has been
    // named yet and mapLoaded waits for a welcome packet.
    Scene_Game* Enter(std::int32_t mode = RoomMode::PVP, int places = 15, int upgrades = 5) {
        std::vector<TPlayer> players;
        players.push_back(MakePlayer(kPlayerID, 1, places, upgrades));
        players.push_back(MakePlayer(9001, 2, 15, 5));
        return EnterRoom(MakeRoom(mode, RoomState::PLAYING, std::move(players)));
    }

    // Frames until the views destroyed this frame are gone.
    void Settle() {
        for (int i = 0; i < 30; ++i) Step();
    }
};

TEST_F(SceneGameTest, AKnownUnitIdReplacesItsViewAndTheOldViewsEndLeavesTheNewEntry) {
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    Push(Packet::Type::UnitJoined, Joined(5));
    // The handle follows the object's life and turns false once the view is destroyed. A raw
    // pointer could not show that, because it would go on pointing at the old address.
    const engine::Handle<Cell_Enemy> first(scene->GetUnit(5));
    ASSERT_TRUE(first);
    Push(Packet::Type::UnitJoined, Joined(5));
    // The old view's end runs in these frames, after the new view has been entered under the same
    // id 5. If that end erased by id alone, it would take the new view's entry with it.
    Settle();
    EXPECT_FALSE(first) << "the old view is destroyed";
    ASSERT_NE(scene->GetUnit(5), nullptr) << "its late end did not erase the new entry";
    EXPECT_EQ(scene->units().size(), 1u);
    EXPECT_EQ(scene->monsterCount(), 1);

    // A unit that leaves twice: the second time finds nothing to do.
    UnitLeft left;
    // Both packets are pushed before any frames settle, so the second one meets a unit that is
    // already leaving. The monster count must come out at 0, where counting every packet would
    // give -1.
    left.unitID = 5;
    Push(Packet::Type::UnitLeft, left);
    Push(Packet::Type::UnitLeft, left);
    Settle();
    EXPECT_TRUE(scene->units().empty());
    EXPECT_EQ(scene->monsterCount(), 0);
}

TEST_F(SceneGameTest, TheMapLoadDestroysTheViewsBeforeIt) {
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    for (std::int64_t id : {1, 2, 3}) Push(Packet::Type::UnitJoined, Joined(id));
    ASSERT_EQ(scene->units().size(), 3u);
    // The handles are collected before the welcome packet because the map load replaces what
    // units() holds. Afterwards the three old views can only be followed through this list.
    std::vector<engine::Handle<Cell_Enemy>> before;
    for (const auto& [id, view] : scene->units()) before.push_back(view);

    Push(Packet::Type::WelcomeField, Welcome(1, {9}));
    // Loading a map takes a number of frames, so the test waits for unit 9, which came in the
    // welcome packet, instead of looking straight after the push.
    ASSERT_TRUE(StepUntil([&] { return scene->GetUnit(9) != nullptr; }));
    Settle();
    for (const auto& view : before) EXPECT_FALSE(view);
    EXPECT_EQ(scene->units().size(), 1u);
    EXPECT_EQ(scene->monsterCount(), 1);
    EXPECT_TRUE(engine::Scenes::Get().IsLoaded("Map_Forest"));

    // Later welcomes change nothing.
    Push(Packet::Type::WelcomeField, Welcome(2, {10}));
    // The second welcome names a different map and a different unit, so both checks would show it
    // if any part were applied: the map would become 2, or unit 10 would appear.
    Settle();
    EXPECT_EQ(scene->resMap->id, 1);
    EXPECT_EQ(scene->GetUnit(10), nullptr);
}

TEST_F(SceneGameTest, AnUnknownMapIsSkippedAndItsUnitsStillCome) {
    engine::LogCapture log;
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    Push(Packet::Type::WelcomeField, Welcome(999, {4}));
    Settle();
    // mapLoaded means that the wait for a map is over, not that there is one: here it is true
    // while resMap stays null. Code that reads resMap must therefore check it even after mapLoaded
    // is set.
    EXPECT_TRUE(scene->mapLoaded);
    EXPECT_EQ(scene->resMap, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "unknown map id 999"));
    // The one loaded scene is the match scene itself. With a map there would be two, as the test
    // of the held packets expects.
    EXPECT_EQ(engine::Scenes::Get().LoadedNames().size(), 1u) << "no map scene";
    EXPECT_NE(scene->GetUnit(4), nullptr);
}

// A map's scene name comes with the downloaded definitions and becomes a
// resource path: only a plain name is loaded.
TEST_F(SceneGameTest, AMapNamingNoPlainSceneIsNotLoaded) {
    constexpr int kOddMap = 900001;
    XmlStreamReader reader("<Map ID=\"900001\"><Mode>1</Mode><FileName>../Popups/Popup_Alert</FileName></Map>");
    // Moves the reader forward to the Map element, since the definition is built from the node on
    // which the reader stands. The empty body is intended: the condition does the reading and also
    // ends the loop at the end of the text.
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    // The definition goes into the shared resource store, under an id that no other test here
    // uses. It must be stored before the welcome packet, or the map would count as unknown and the
    // scene name would not be looked at.
    ResourceManager::Get().maps.Store(kOddMap, std::make_unique<ResourceMap>(SmartXmlNode(reader)));
    engine::LogCapture log;
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    Push(Packet::Type::WelcomeField, Welcome(kOddMap, {6}));
    Settle();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "names no usable scene"));
    EXPECT_EQ(engine::Scenes::Get().LoadedNames().size(), 1u);
    EXPECT_NE(scene->GetUnit(6), nullptr);
}

TEST_F(SceneGameTest, AnUpgradeWithoutItsCardAndShortDecksSendAndDrawNothingAmiss) {
    // Four card places fill 0 to 3 and leave 4 to 14 empty; two upgrades fill 0 and 1.
    Scene_Game* scene = Enter(RoomMode::PVP, 4, 2);
    ASSERT_NE(scene, nullptr);
    Panel_GameDeck* lower = scene->myDeck.Get();
    ASSERT_NE(lower, nullptr);
    // Places past the short list are empty slots.
    ASSERT_NE(lower->SlotAtPlace(3), nullptr);
    EXPECT_NE(lower->SlotAtPlace(3)->titem(), nullptr);
    ASSERT_NE(lower->SlotAtPlace(4), nullptr);
    EXPECT_EQ(lower->SlotAtPlace(4)->titem(), nullptr);
    EXPECT_EQ(lower->SlotAtPlace(14)->titem(), nullptr);

    // Both indexes lie past the two upgrades of this player, 2 being the first one that is
    // missing. Such a press must end before a request is sent, which the count of 0 below
    // confirms.
    lower->OnUpgradeCard(4);
    lower->OnUpgradeCard(2);
    Settle();
    const std::vector<Packet::Type> sent = SentTypes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Packet::Type::GameUpgradeCard), 0);

    // A press whose reply never comes (no connection: the callback gets none) shows nothing.
    EdgeClient::Get().CloseSilently();
    // Upgrade 0 does have a card, so this press gets past the check that stops the two above. The
    // connection is closed first so that the request fails, and the missing reply must not raise
    // an alert.
    lower->OnUpgradeCard(0);
    Settle();
    EXPECT_FALSE(AlertText().has_value());
}

TEST_F(SceneGameTest, EmoticonsNeedTheirNumberAndABoardThatShowsTheSpeaker) {
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    engine::SceneObject* bubble = scene->myDeck->panelEmoticon.Get();
    ASSERT_NE(bubble, nullptr);
    // The four refused cases each break one condition: no number, a word in place of the number, a
    // speaker who is on neither board, and a text without the command. The last case meets them
    // all.
    struct Case {
        std::int64_t speaker;
        const char* text;
        bool shown;
    };
    for (const Case& c : {Case{kPlayerID, "/e", false}, Case{kPlayerID, "/e x", false}, Case{12345, "/e 3000", false},
                          Case{kPlayerID, "hello 3000", false}, Case{kPlayerID, "/e 3000", true}}) {
        // Hides the bubble before every case, so that a true result can only come from the packet
        // pushed in this round.
        bubble->SetActive(false);
        Say say;
        say.playerID = c.speaker;
        say.text = c.text;
        Push(Packet::Type::Say, say);
        EXPECT_EQ(bubble->ActiveSelf(), c.shown) << c.text;
    }
}

TEST_F(SceneGameTest, NearSlotsAreTheCardsBesideAPlaceInScreenOrder) {
    std::vector<TPlayer> players;
    // The fifth argument is given to this player only. Its cards count as neighbours, while those
    // of the second player, made without it, do not, as the last check of this test shows.
    players.push_back(MakePlayer(kPlayerID, 1, 15, 5, 1000));
    players.push_back(MakePlayer(9001, 2, 15, 5));
    Scene_Game* scene = EnterRoom(MakeRoom(RoomMode::PVP, RoomState::PLAYING, std::move(players)));
    ASSERT_NE(scene, nullptr);
    Panel_GameDeck& board = *scene->myDeck;
    const auto places = [&board](int idx) {
        std::vector<int> found;
        for (const Cell_GameSlot* slot : board.GetNearSlots(idx)) found.push_back(slot->index);
        return found;
    };
    // The board is three rows of five. Place 7 is row 1, column 2, so its neighbours are 7-1, 7+1,
    // 7+5 and 7-5. The result keeps that order, so the comparison would fail on a sorted list.
    EXPECT_EQ(places(7), (std::vector<int>{6, 8, 12, 2})) << "left, right, next row, previous row";
    EXPECT_EQ(places(0), (std::vector<int>{1, 5}));
    // Place 14 is the last corner: 15 and 19 lie off the board, which leaves 13 to the left and 9
    // above. A check on the range alone is not enough in general, since place 5 follows 4 but
    // starts a new row.
    EXPECT_EQ(places(14), (std::vector<int>{13, 9}));
    // Only places holding a card count: the upper board shows nothing.
    EXPECT_TRUE(scene->otherDeck->GetNearSlots(7).empty());
}

TEST_F(SceneGameTest, TheSwapButtonShowsTheSecondPairAndBackAgain) {
    std::vector<TPlayer> players;
    players.push_back(MakePlayer(kPlayerID, 1, 15, 5));
    players.push_back(MakePlayer(11, 2, 15, 5));
    players.push_back(MakePlayer(12, 1, 15, 5));
    players.push_back(MakePlayer(13, 2, 15, 5));
    Scene_Game* scene = EnterRoom(MakeRoom(RoomMode::CLAN_BATTLE, RoomState::PLAYING, std::move(players)));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->btSwapBoard);
    EXPECT_TRUE(scene->btSwapBoard->Owner().ActiveSelf()) << "shown in clan battles";
    // Reads the players from the boards, so it checks what is on display and not merely which pair
    // the scene has selected. Both boards must hold a player, because neither pointer is checked.
    const auto shown = [scene] {
        return std::pair{scene->myDeck->tplayer()->id, scene->otherDeck->tplayer()->id};
    };
    EXPECT_EQ(shown(), (std::pair<std::int64_t, std::int64_t>{kPlayerID, 11}));
    scene->OnSwapBoard();
    EXPECT_EQ(shown(), (std::pair<std::int64_t, std::int64_t>{12, 13}));
    scene->OnSwapBoard();
    EXPECT_EQ(shown(), (std::pair<std::int64_t, std::int64_t>{kPlayerID, 11}));
}

TEST_F(SceneGameTest, TheLimitedCounterStopsAtFortyAndNeverGoesBelowZero) {
    Scene_Game* scene = Enter(RoomMode::SINGLE_LIMITED);
    ASSERT_NE(scene, nullptr);
    // The units are created directly, without 45 packets. The scene counts all 45, while the label
    // stops at 40, so the limit belongs to the text and not to the count.
    for (std::int64_t id = 1; id <= 45; ++id) scene->CreateUnit(Unit(id), false);
    Settle();
    EXPECT_EQ(scene->monsterCount(), 45);
    ASSERT_TRUE(scene->txtMonsterCount);
    EXPECT_EQ(scene->txtMonsterCount->text, "40");
    // Takes away all 45 units. Had the count itself been held at 40, it would end at 40 - 45 = -5
    // here; because it keeps the real number, it comes back to exactly 0.
    for (std::int64_t id = 1; id <= 45; ++id) {
        UnitLeft left;
        left.unitID = id;
        Push(Packet::Type::UnitLeft, left);
    }
    Settle();
    EXPECT_EQ(scene->monsterCount(), 0);
    EXPECT_EQ(scene->txtMonsterCount->text, "0");
}

TEST_F(SceneGameTest, TheOpeningWaitsForTheMapAndEveryPlayerUnlessTheMatchRuns) {
    {
        std::vector<TPlayer> players;
        players.push_back(MakePlayer(kPlayerID, 1, 15, 5));
        players.push_back(MakePlayer(9001, 2, 15, 5));
        JoinRoom::Result result = MakeRoom(RoomMode::PVP, RoomState::FINAL_READY, std::move(players));
        // Two players are in the room but three are expected, so the opening has to wait even
        // though the map is named below. The 200 frames give it ample time to start wrongly.
        result.room->maxPlayers = 3;
        Scene_Game* scene = EnterRoom(result);
        ASSERT_NE(scene, nullptr);
        Push(Packet::Type::WelcomeField, Welcome(1, {}));
        for (int i = 0; i < 200; ++i) Step();
        EXPECT_FALSE(scene->initted) << "one player short";
        ASSERT_TRUE(scene->myDeck->hpBar);
        EXPECT_FLOAT_EQ(scene->myDeck->hpBar->Transform().Size().x, 0);
    }
    // Leaves the first match before the second begins. The wait for Scene_Game::Get() to become
    // null matters, or the old scene, which has not opened, could be taken for the new one.
    GameManager::Get().DestroyRoom();
    GameManager::Get().GoScene("Scene_Lobby", false);
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() == nullptr; }));
    Scene_Game* rejoined = Enter();
    ASSERT_NE(rejoined, nullptr);
    EXPECT_TRUE(rejoined->initted) << "a running match skips the opening";
    EXPECT_FLOAT_EQ(rejoined->myDeck->hpBar->Transform().Size().x, Panel_GameDeck::kBarWidth);
    EXPECT_FLOAT_EQ(rejoined->myDeck->hpBar->Transform().Size().y, Panel_GameDeck::kBarHeight);
}

TEST_F(SceneGameTest, ReturnOpensTheChatLineAndSendsItsTrimmedText) {
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    engine::InputField* field = scene->inputChat.Get();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->Owner().ActiveSelf());
    // A frame runs while the key is down and another after its release, so that the press is seen
    // as one and the later press of the same key counts as new.
    engine::Input::Get().PressKey(engine::Key::Return);
    Step();
    engine::Input::Get().ReleaseKey(engine::Key::Return);
    Step();
    ASSERT_TRUE(field->Owner().ActiveSelf());
    field->SetText("  gg  ");
    engine::Input::Get().PressKey(engine::Key::Return);
    Step();
    engine::Input::Get().ReleaseKey(engine::Key::Return);
    Step();
    EXPECT_FALSE(field->Owner().ActiveSelf());
    // The text is read from the packet that reached the server side, so the check covers the
    // trimming and the sending together. Asking for the one packet with a two second limit allows
    // for the trip over the connection.
    const auto said = edge_.WaitForPackets(Packet::Type::Say, 1, 2s);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(Utility::Get<Say>(*said[0])->text, "gg");
}

TEST_F(SceneGameTest, TheFieldsMusicPlaysOnceItChanges) {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    // The reference is taken before the backend is moved into audio, which owns it from then on.
    // It stays valid because audio lives to the end of the test.
    engine::RecordingAudioBackend& sounds = *backend;
    engine::Audio audio(std::move(backend));
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    FieldUpdated updated;
    updated.field = std::make_unique<TField>();
    updated.field->bgmID = "bgm_coop";
    Push(Packet::Type::FieldUpdated, updated);
    EXPECT_EQ(audio.PlayingMusicId(), "bgm_coop");
    const std::size_t played = sounds.Played().size();
    Push(Packet::Type::FieldUpdated, updated);
    EXPECT_EQ(sounds.Played().size(), played) << "the same music is not started again";
}

TEST_F(SceneGameTest, TheBackKeyClosesAPopupFirstAndElseOpensTheMenu) {
    engine::LogCapture log;
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    GameManager::Get().ShowAlert(Popup_Alert::Type::OK, "hello");
    Step();
    // Two presses of the back key, two results: the first closes the alert and must not open the
    // menu as well, the second finds no popup and opens it. Both return true, so the return value
    // does not tell them apart.
    EXPECT_TRUE(scene->OnBack());
    Step();
    EXPECT_FALSE(AlertText().has_value());
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_Menu>(), nullptr);
    EXPECT_TRUE(scene->OnBack());
    Popup_Menu* menu = GameManager::Get().GetPopup<Popup_Menu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->panelLeaveRoom->ActiveSelf()) << "the match's form: a versus match in play may be left";
    EXPECT_FALSE(menu->panelLogin->ActiveSelf());
    EXPECT_FALSE(menu->panelGameSupport->ActiveSelf());
}

// Card and magic points each show their own label: 5 card points and no
// magic points show the card-point label alone.
TEST_F(SceneGameTest, ACardShowsTheLabelOfEachKindOfPointsItGot) {
    Scene_Game* scene = Enter();
    ASSERT_NE(scene, nullptr);
    // Counts by the start of the text, so the amount after the plus sign is not checked. It
    // searches the whole scene, which means a label left from an earlier case would be counted
    // too.
    const auto shown = [scene](const std::string& prefix) {
        int count = 0;
        for (const engine::Label* label : scene->Owner().GetComponentsInChildren<engine::Label>()) {
            if (label->text.starts_with(prefix)) ++count;
        }
        return count;
    };
    struct Case {
        std::uint32_t sp, mp;
        int cpLabels, mpLabels;
    };
    for (const Case& c : {Case{5, 0, 1, 0}, Case{0, 3, 0, 1}, Case{2, 4, 1, 1}, Case{0, 0, 0, 0}}) {
        PlayerGotCardSPMP got;
        got.deckID = 1;
        got.slotID = 0;
        got.sp = c.sp;
        got.mp = c.mp;
        Push(Packet::Type::PlayerGotCardSPMP, got);
        EXPECT_EQ(shown("CP +"), c.cpLabels) << c.sp << "/" << c.mp;
        EXPECT_EQ(shown("MP +"), c.mpLabels) << c.sp << "/" << c.mp;
        // Lets this case's labels go before the next count. Without it the label of 5/0 would
        // still be found by 0/3, which expects no card-point label.
        Settle();
    }
}

// Packets that arrive while the scene changes are held by the old scene and
// handed once to the match scene on its first frame; the room saw them once.
TEST_F(SceneGameTest, PacketsHeldAcrossTheSceneChangeAreAppliedOnce) {
    std::vector<TPlayer> players;
    players.push_back(MakePlayer(kPlayerID, 1, 15, 5));
    players.push_back(MakePlayer(9001, 2, 15, 5));
    // Sends the join result itself, because EnterRoom would come back only with the match scene in
    // place. The packets below must arrive in the gap, when the room exists but its scene does
    // not.
    edge_.SendPacket(scene_test::MakePacket(Packet::Type::JoinRoomResult,
                                            MakeRoom(RoomMode::PVP, RoomState::PLAYING, std::move(players))));
    ASSERT_TRUE(StepUntil([] { return Room::Get() != nullptr; }));
    ASSERT_EQ(Scene_Game::Get(), nullptr) << "still changing scenes";
    edge_.SendPacket(scene_test::MakePacket(Packet::Type::WelcomeField, Welcome(1, {})));
    edge_.SendPacket(scene_test::MakePacket(Packet::Type::UnitJoined, Joined(21)));
    edge_.SendPacket(scene_test::MakePacket(Packet::Type::UnitJoined, Joined(22)));
    // Unit 22 was sent last, so once it exists the map and unit 21 have had their turn as well.
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->GetUnit(22) != nullptr; }));
    Scene_Game* scene = Scene_Game::Get();
    Settle();
    EXPECT_EQ(scene->units().size(), 2u);
    EXPECT_EQ(scene->monsterCount(), 2) << "each held unit counted once";
    EXPECT_TRUE(scene->mapLoaded);
    EXPECT_EQ(engine::Scenes::Get().LoadedNames().size(), 2u) << "the map loaded once";
    EXPECT_TRUE(Scene_Base::WAITING_PACKETS.empty());
}

}  // namespace
}  // namespace battle_test
