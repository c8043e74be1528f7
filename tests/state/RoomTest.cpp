#include "state/Room.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FakeHub.h"
#include "../support/TemporaryUserData.h"
#include "app/core/Constants.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "net/Client.h"
#include "net/EdgeClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "state/RoomMode.h"
#include "state/RoomResultPopup.h"
#include "state/RoomState.h"
#include "server/LoopbackServer.h"
#include "ui/UIPopup.h"

namespace {

using Events = std::vector<GameEventType>;
constexpr auto MY_ROOM_UPDATED = GameEventType::MY_ROOM_UPDATED;
constexpr auto ROOM_PLAYER_UPDATED = GameEventType::ROOM_PLAYER_UPDATED;
// Id of the room's own player. A room holds that record apart from its player list, so tests
// choose whether id 7 is also listed.
constexpr std::int64_t kMe = 7;

// Statistic i gets totalDamage 100 + i, so two of them carry 100 and 101 and a mixed-up or lost
// entry shows. The game record exists even with no statistics; a test that needs it missing must
// reset it.
TPlayer MakePlayer(std::int64_t id, std::uint32_t deckID, std::size_t stats = 0) {
    TPlayer player;
    player.id = id;
    player.game = std::make_unique<TPlayerGame>();
    player.game->deckID = deckID;
    for (std::size_t i = 0; i < stats; ++i) {
        TPlayerGameStat stat;
        stat.totalDamage = static_cast<std::int32_t>(100 + i);
        player.game->stats.push_back(std::move(stat));
    }
    return player;
}

// The caller hands over its player records: the list is taken by value and moved into the room
// record.
TRoom MakeRoom(int state, int mode, std::vector<TPlayer> players) {
    TRoom room;
    room.id = 55;
    room.state = state;
    room.mode = mode;
    room.players = std::move(players);
    return room;
}

// Takes id and deck pairs instead of finished players, because the elements of an initializer_list
// are const and could not be moved into the vector.
std::vector<TPlayer> Players(std::initializer_list<std::pair<std::int64_t, std::uint32_t>> idsAndDecks) {
    std::vector<TPlayer> players;
    for (const auto& [id, deck] : idsAndDecks) players.push_back(MakePlayer(id, deck));
    return players;
}

// The body is serialised into the packet before the room sees it, so a test may change and reuse
// the same body afterwards. Handling is synchronous: effects can be checked as soon as this
// returns. Another eventType sends a well-formed packet under an event the room should not react
// to.
template <class Body>
void Push(Room& room, Packet::Type type, const Body& body,
          GameEventType eventType = GameEventType::SOCKET_GOT_PACKET) {
    auto packet = std::make_shared<Packet>();
    packet->type = type;
    Utility::AppendValue(*packet, body);
    GameEvent::Handle event = GameEvent::Get(eventType, Client::PacketPtr(packet));
    room.HandleEvent(*event);
}

// Has both bases because the hub hands popups out as UIPopup while the match result arrives
// through RoomResultPopup::Initialize.
class FakeResultPopup : public UIPopup, public RoomResultPopup {
public:
    void Initialize(Room& room, int count) override {
        initializedWith = &room;
        avatarCount = count;
    }
    Room* initializedWith = nullptr;
    // -1, like the null room above, means Initialize has not run; 0 would look like a real count.
    int avatarCount = -1;
};

class RoomTest : public ::testing::Test {
protected:
    // By the time this body runs the temporary user folder, engine and hub exist, as members are
    // built in declaration order. Scenes must be registered before the EnterScene at the end can
    // load one by name.
    RoomTest() {
        preferences_ = std::filesystem::temp_directory_path() /
                       ("room_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        // A file left by an interrupted run would otherwise supply an old match counter, and the
        // test that expects exactly 1 would fail.
        std::filesystem::remove(preferences_);
        engine::Preferences::Get().Open(preferences_);
        for (const char* name : {"Scene_Lobby", "Scene_Game"}) {
            // The lambda copies the pointer, since the loop variable is gone when the scene is
            // loaded; the string literal behind it lives for the whole program.
            engine::Scenes::Get().Register(name, [name] { engine::SceneObject::Create(name); });
        }
        // A new popup is made for each request, so the size of results_ is the number of results
        // shown. The vector only borrows the pointers; the components belong to their scene
        // objects.
        hub_.showPopup = [this](std::string_view name) -> UIPopup* {
            auto& popup = engine::SceneObject::Create(std::string(name)).AddComponent<FakeResultPopup>();
            results_.push_back(&popup);
            return &popup;
        };
        EnterScene("Scene_Lobby");
    }
    ~RoomTest() override { std::filesystem::remove(preferences_); }

    // One frame is stepped after the request, so that work the load leaves to the frame loop is
    // done before the test continues.
    void EnterScene(const char* name) {
        engine::Scenes::Get().Load(name);
        engine_.Step(1.0f / 60);
    }

    // A room in `state` of `mode` with the player (deck 1) and the others
    // listed; the events of its making are forgotten.
    Room& Join(int state, int mode, std::vector<TPlayer> players, TPlayer me = MakePlayer(kMe, 1)) {
        // The new room is complete before the old one is destroyed, and during its construction
        // the hub does not yet point to it. References returned by an earlier Join are dead after
        // this line.
        room_ = std::make_unique<Room>(MakeRoom(state, mode, std::move(players)), TRoomConfig{}, std::move(me));
        hub_.currentRoom = room_.get();
        // Only the events are dropped. Loads, music and shown popups stay, including the
        // Scene_Game load caused by making a PVP room that is already PLAYING.
        hub_.raised.clear();
        return *room_;
    }

    // Ids in list order; the player's own id appears only if the list itself has an entry for it.
    std::vector<std::int64_t> Ids() const {
        std::vector<std::int64_t> ids;
        for (const Room::PlayerPtr& player : room_->players) ids.push_back(player->id);
        return ids;
    }

    // First, so that nothing below opens the real user's folder.
    test_support::TemporaryUserData userData_;
    // Members are destroyed in reverse order, so the room goes first, then the hub, then the
    // engine they work with.
    engine::Engine engine_;
    state_test::FakeHub hub_;
    std::filesystem::path preferences_;
    std::unique_ptr<Room> room_;
    std::vector<FakeResultPopup*> results_;
};

TEST(RoomModeTest, EachModeBelongsToItsFamilies) {
    // The families overlap: FRIENDSHIP_PVP is both pvp and friendship, and SINGLE_LIMITED is
    // single and limited but, unlike SINGLE, not dual deck. CLAN_BATTLE belongs to none, and
    // neither do the numbers 10 and -1, which stand for values outside the named modes.
    struct Case {
        int mode;
        bool pvp, cooperative, single, limited, dualDeck, friendship;
    };
    const Case cases[] = {
        {RoomMode::LOBBY, false, false, false, false, false, false},
        {RoomMode::PVP, true, false, false, false, false, false},
        {RoomMode::COOPERATIVE, false, true, false, false, false, false},
        {RoomMode::TOURNAMENT_PVP, true, false, false, false, false, false},
        {RoomMode::PRACTICE, true, false, false, false, false, false},
        {RoomMode::SINGLE, false, false, true, false, true, false},
        {RoomMode::CLAN_BATTLE, false, false, false, false, false, false},
        {RoomMode::FRIENDSHIP_PVP, true, false, false, false, false, true},
        {RoomMode::FRIENDSHIP_COOPERATIVE, false, true, false, false, false, true},
        {RoomMode::SINGLE_LIMITED, false, false, true, true, false, false},
        {RoomMode::TUTORIAL, true, false, false, false, false, false},
        {RoomMode::TUTORIAL_COOPERATIVE, false, true, false, false, false, false},
        {10, false, false, false, false, false, false},
        {-1, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The mode is streamed into each check because a failure inside the loop would not tell
        // which row it came from.
        EXPECT_EQ(RoomMode::isPVP(c.mode), c.pvp) << c.mode;
        EXPECT_EQ(RoomMode::isCooperative(c.mode), c.cooperative) << c.mode;
        EXPECT_EQ(RoomMode::isSingle(c.mode), c.single) << c.mode;
        EXPECT_EQ(RoomMode::isLimited(c.mode), c.limited) << c.mode;
        EXPECT_EQ(RoomMode::IsDualDeck(c.mode), c.dualDeck) << c.mode;
        EXPECT_EQ(RoomMode::isFriendship(c.mode), c.friendship) << c.mode;
    }
}

TEST_F(RoomTest, ALobbyRoomOnlyRaisesItsEventAndAPlayingOneEntersTheMatchAtOnce) {
    // Built without Join, which would clear the very event this test expects from the constructor.
    room_ = std::make_unique<Room>(MakeRoom(RoomState::IDLE_LOBBY, RoomMode::FRIENDSHIP_PVP, Players({{8, 2}})),
                                   TRoomConfig{}, MakePlayer(kMe, 1));
    EXPECT_EQ(room_->id, 55);
    EXPECT_EQ(room_->mode, RoomMode::FRIENDSHIP_PVP);
    EXPECT_EQ(room_->state, RoomState::IDLE_LOBBY);
    EXPECT_EQ(room_->myTRoomPlayer()->id, kMe);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{8}));
    // The constructor has taken the players out of the record; from here on they are found in
    // room_->players.
    EXPECT_TRUE(room_->troom.players.empty());
    EXPECT_EQ(hub_.raised, Events{MY_ROOM_UPDATED});
    EXPECT_TRUE(hub_.loads.empty());
    EXPECT_TRUE(hub_.music.empty());

    hub_.raised.clear();
    room_ = std::make_unique<Room>(MakeRoom(RoomState::PLAYING, RoomMode::PVP, Players({{8, 2}})), TRoomConfig{},
                                   MakePlayer(kMe, 1));
    EXPECT_EQ(hub_.loads, (std::vector<std::string>{"Scene_Game"}));
    EXPECT_EQ(hub_.music, (std::vector<std::string>{"bgm_mode_1"}));
    EXPECT_EQ(hub_.sounds, (std::vector<std::string>{"fx_mode_1"}));
    EXPECT_EQ(hub_.raised, Events{MY_ROOM_UPDATED});
    EXPECT_TRUE(room_->isStarted());
    // Read before the next assignment, which destroys this room. Later rooms must get a higher
    // serial, even one made from empty records.
    const std::uint64_t first = room_->serial;
    room_ = std::make_unique<Room>(TRoom{}, TRoomConfig{}, TPlayer{});
    EXPECT_GT(room_->serial, first);
}

TEST_F(RoomTest, ACooperativeRoomCountsTheAvatarWhenItAsksForTheMatch) {
    LoginResult login;
    TPlayer signedIn = MakePlayer(kMe, 1);
    signedIn.privateBag = std::make_unique<TPlayerPrivateBag>();
    TItem avatar;
    avatar.dataID = 1201;
    avatar.count = 3;
    signedIn.privateBag->items.push_back(std::move(avatar));
    MyPlayer player(login, std::move(signedIn));
    // The signed-in player has to be in place before Join: the room looks up its avatar's dataID,
    // 1201, in that player's bag while it is being made, and finds a count of 3.
    hub_.player = &player;

    TPlayer me = MakePlayer(kMe, 1);
    me.public_ = std::make_unique<TPlayerPublic>();
    me.public_->avatar = std::make_unique<TItem>();
    me.public_->avatar->dataID = 1201;
    Room& room = Join(RoomState::FINAL_READY, RoomMode::FRIENDSHIP_COOPERATIVE, {}, std::move(me));
    EXPECT_EQ(room.avatarCount, 3);
    player.Destroy();
}

// Each list change is sent twice. The second join of 9 adds no duplicate and the second leave of 8
// finds nobody, so {7, 8} becomes {7, 8, 9} and then {7, 9}.
TEST_F(RoomTest, PlayerPushesEditTheListAndGiveTheSameRoomWhenAppliedTwice) {
    Room& room = Join(RoomState::IDLE, RoomMode::PVP, Players({{kMe, 1}, {8, 2}}));
    PlayerJoined joined;
    joined.player = std::make_unique<TPlayer>(MakePlayer(9, 2));
    Push(room, Packet::Type::PlayerJoined, joined);
    Push(room, Packet::Type::PlayerJoined, joined);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{kMe, 8, 9}));

    PlayerLeft left;
    left.playerID = 8;
    Push(room, Packet::Type::PlayerLeft, left);
    Push(room, Packet::Type::PlayerLeft, left);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{kMe, 9}));

    TimerUpdated timer;
    timer.timer = 12.5f;
    timer.timerUntilAt = 1.7e9;
    Push(room, Packet::Type::TimerUpdated, timer);
    EXPECT_EQ(room.troom.timer, 12.5f);
    EXPECT_EQ(room.troom.timerUntilAt, 1.7e9);
    // Five pushes give five events: two for the joins, two for the leaves and one for the timer. A
    // repeated push raises its event again although the list stays the same.
    EXPECT_EQ(hub_.raised,
              (Events{ROOM_PLAYER_UPDATED, ROOM_PLAYER_UPDATED, MY_ROOM_UPDATED, MY_ROOM_UPDATED, MY_ROOM_UPDATED}));
}

TEST_F(RoomTest, ARoomUpdateReplacesTheRecordAndMergesThePlayersOwnOne) {
    TPlayer me = MakePlayer(kMe, 1, 2);
    me.public_ = std::make_unique<TPlayerPublic>();
    me.public_->name = "me";
    me.clan = std::make_unique<TPlayerClan>();
    me.clan->role = 800;
    Room& room = Join(RoomState::IDLE, RoomMode::PVP, {}, std::move(me));

    RoomUpdated updated;
    updated.room = std::make_unique<TRoom>(MakeRoom(RoomState::IDLE, RoomMode::COOPERATIVE, {}));
    // Has no public or clan record and no statistics, so the merge must keep those from the old
    // record: the name, role 800 and both statistics survive, while deckID goes from 1 to 3.
    TPlayer fresh;
    fresh.id = kMe;
    fresh.game = std::make_unique<TPlayerGame>();
    fresh.game->deckID = 3;
    updated.room->players.push_back(std::move(fresh));
    updated.room->players.push_back(MakePlayer(8, 2));
    updated.room->timer = 4;
    Push(room, Packet::Type::RoomUpdated, updated);

    EXPECT_EQ(room.troom.timer, 4);
    EXPECT_EQ(room.mode, RoomMode::PVP);  // the mode is the room's from its creation
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{kMe, 8}));
    const Room::PlayerPtr& mine = room.myTRoomPlayer();
    EXPECT_EQ(mine, room.players[0]);  // the list's own entry
    ASSERT_TRUE(mine->public_ && mine->clan);
    EXPECT_EQ(mine->public_->name, "me");
    EXPECT_EQ(mine->clan->role, 800);
    EXPECT_EQ(mine->game->deckID, 3u);
    EXPECT_EQ(mine->game->stats.size(), 2u);
    // One event of each kind for the whole update, although it brings two players.
    EXPECT_EQ(hub_.raised, (Events{ROOM_PLAYER_UPDATED, MY_ROOM_UPDATED}));
    EXPECT_TRUE(hub_.loads.empty());  // an unchanged state has no effects
}

// Reaching PLAYING through an update has the same load and music as being created in it. The
// events match those of an update that leaves the state alone, so the change of state adds none.
TEST_F(RoomTest, ARoomUpdateWithANewStateRunsItsEffects) {
    Room& room = Join(RoomState::IDLE, RoomMode::PVP, Players({{kMe, 1}}));
    RoomUpdated updated;
    updated.room = std::make_unique<TRoom>(MakeRoom(RoomState::PLAYING, RoomMode::PVP, Players({{kMe, 1}})));
    Push(room, Packet::Type::RoomUpdated, updated);
    EXPECT_EQ(room.state, RoomState::PLAYING);
    EXPECT_EQ(hub_.loads, (std::vector<std::string>{"Scene_Game"}));
    EXPECT_EQ(hub_.music, (std::vector<std::string>{"bgm_mode_1"}));
    EXPECT_EQ(hub_.raised, (Events{ROOM_PLAYER_UPDATED, MY_ROOM_UPDATED}));
}

TEST_F(RoomTest, OnlyRoomPacketsOfAGotPacketEventChangeTheRoom) {
    Room& room = Join(RoomState::IDLE, RoomMode::PVP, Players({{kMe, 1}}));
    PlayerJoined joined;
    joined.player = std::make_unique<TPlayer>(MakePlayer(9, 2));
    // A body that would add player 9, but under the wrong event type; below, the same body comes
    // under the wrong packet type. Neither may touch the list or raise an event.
    Push(room, Packet::Type::PlayerJoined, joined, GameEventType::MY_ROOM_UPDATED);
    FireRoomEvent fired;
    fired.playerID = 9;
    Push(room, Packet::Type::FireRoomEvent, fired);
    Push(room, Packet::Type::PlayerUpdated, joined);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{kMe}));
    EXPECT_TRUE(hub_.raised.empty());
}

TEST_F(RoomTest, FrozenRecordsKeepTheEndOfMatchStatistics) {
    Room& room = Join(RoomState::PLAYING, RoomMode::PVP, Players({{kMe, 1}, {8, 2}}));
    RoomPlayerUpdated mine;
    mine.player = std::make_unique<TPlayer>(MakePlayer(kMe, 1, 2));
    Push(room, Packet::Type::RoomPlayerUpdated, mine);
    RoomPlayerUpdated other;
    other.player = std::make_unique<TPlayer>(MakePlayer(8, 2, 1));
    Push(room, Packet::Type::RoomPlayerUpdated, other);
    ASSERT_TRUE(room.myTroomPlayerFreezed && room.otherTroomPlayerFreezed);
    // Pointers are compared: the frozen record is the current entry itself, not a copy of it.
    EXPECT_EQ(room.myTroomPlayerFreezed, room.myTRoomPlayer());
    EXPECT_EQ(room.otherTroomPlayerFreezed, room.GetTPlayerByID(8));

    // An update without statistics takes over those of the list entry and
    // becomes the new frozen record.
    other.player = std::make_unique<TPlayer>(MakePlayer(8, 2));
    const Room::PlayerPtr before = room.otherTroomPlayerFreezed;
    Push(room, Packet::Type::RoomPlayerUpdated, other);
    EXPECT_NE(room.otherTroomPlayerFreezed, before);
    EXPECT_EQ(room.otherTroomPlayerFreezed->game->stats.size(), 1u);

    // A room update whose players carry none, then a player update without
    // any: the frozen record stays the earlier one, statistics intact.
    const Room::PlayerPtr frozen = room.myTroomPlayerFreezed;
    RoomUpdated updated;
    updated.room = std::make_unique<TRoom>(MakeRoom(RoomState::PLAYING, RoomMode::PVP, Players({{kMe, 1}, {8, 2}})));
    Push(room, Packet::Type::RoomUpdated, updated);
    EXPECT_EQ(room.myTRoomPlayer()->game->stats.size(), 2u);  // carried into the new record as copies
    mine.player = std::make_unique<TPlayer>(MakePlayer(kMe, 1));
    // Covers a missing game record, where the earlier update without statistics had one with an
    // empty list.
    mine.player->game = nullptr;
    Push(room, Packet::Type::RoomPlayerUpdated, mine);
    EXPECT_EQ(room.myTroomPlayerFreezed, frozen);
    EXPECT_EQ(frozen->game->stats.size(), 2u);
    EXPECT_EQ(frozen->game->stats[1].totalDamage, 101);
}

TEST_F(RoomTest, CardPointsAndDeckSlotsGoToTheRoomsOwnRecordForThePlayer) {
    TPlayer me = MakePlayer(kMe, 1);
    me.gameDeck = std::make_unique<TPlayerDeck>();
    for (int i = 0; i < 3; ++i) {
        TItem card;
        card.dataID = 1000 + i;
        me.gameDeck->items.push_back(std::move(card));
    }
    // The deck is given only to the room's own record; the list's entry for id 7 is separate and
    // has none.
    Room& room = Join(RoomState::PLAYING, RoomMode::PVP, Players({{kMe, 1}, {8, 2}}), std::move(me));

    RoomPlayerCardPointUpdated points;
    points.playerID = kMe;
    points.spMoney = 30;
    points.heroMoney = 2;
    points.enemyMoney = 1;
    Push(room, Packet::Type::RoomPlayerCardPointUpdated, points);
    EXPECT_EQ(room.myTRoomPlayer()->game->spMoney, 30u);
    EXPECT_EQ(room.players[0]->game->spMoney, 0u);  // the list's entry is another record until a room update
    points.playerID = 99;
    Push(room, Packet::Type::RoomPlayerCardPointUpdated, points);  // no such player: nothing, no event

    RoomPlayerDeckUpdated deck;
    deck.playerID = kMe;
    deck.targetIndex = 2;
    deck.card = std::make_unique<TItem>();
    deck.card->dataID = 2000;
    // The deck starts as 1000, 1001, 1002. This push writes slot 2, giving 1000, 1001, 2000. The
    // next moves card 1000 from slot 0 to slot 1 and empties its source, giving 0, 1000, 2000; an
    // emptied slot keeps its place.
    Push(room, Packet::Type::RoomPlayerDeckUpdated, deck);  // sourceIndex -1: a new card, only the target
    deck.sourceIndex = 0;
    deck.targetIndex = 1;
    deck.card->dataID = 1000;
    Push(room, Packet::Type::RoomPlayerDeckUpdated, deck);
    deck.sourceIndex = 5;
    deck.targetIndex = -3;
    Push(room, Packet::Type::RoomPlayerDeckUpdated, deck);  // outside the deck: ignored
    deck.playerID = 99;
    Push(room, Packet::Type::RoomPlayerDeckUpdated, deck);  // no such player: an event all the same

    std::vector<int> slots;
    for (const TItem& item : room.myTRoomPlayer()->gameDeck->items) slots.push_back(item.dataID);
    EXPECT_EQ(slots, (std::vector<int>{0, 1000, 2000}));
    // One event from the first card point push and four from the deck pushes, which raise theirs
    // even when ignored. Parentheses matter here: they make five copies of the event, where braces
    // would list two elements.
    EXPECT_EQ(hub_.raised, (Events(5, ROOM_PLAYER_UPDATED)));
}

// Deck 2 marks the opponents, 20 and 22; deck 1 marks the teammates, 21 and 23. Offset 0 among the
// player's own side is the player, so offset 1 already yields 23 and passes over 21. Offsets
// beyond the end still find someone.
TEST_F(RoomTest, TheOtherPlayersAreFoundByDeckAndOffset) {
    Room& room = Join(RoomState::PLAYING, RoomMode::COOPERATIVE,
                      Players({{kMe, 1}, {20, 2}, {21, 1}, {22, 2}, {23, 1}}));
    EXPECT_EQ(room.otherTRoomPlayer()->id, 20);
    EXPECT_EQ(room.GetOtherTRoomPlayer(1)->id, 22);
    EXPECT_EQ(room.GetOtherTRoomPlayer(5)->id, 22);
    EXPECT_EQ(room.GetMyOtherTRoomPlayer(0), room.myTRoomPlayer());
    EXPECT_EQ(room.GetMyOtherTRoomPlayer(1)->id, 23);  // the second teammate
    EXPECT_EQ(room.GetMyOtherTRoomPlayer(4)->id, 23);
    EXPECT_EQ(room.GetTPlayerByID(404), nullptr);

    // Replaces the first room. With a single opponent offset 1 still gives 20, but with no
    // teammate at all the result is null.
    Room& duel = Join(RoomState::PLAYING, RoomMode::PVP, Players({{kMe, 1}, {20, 2}}));
    EXPECT_EQ(duel.GetOtherTRoomPlayer(1)->id, 20);
    EXPECT_EQ(duel.GetMyOtherTRoomPlayer(1), nullptr);
}

TEST_F(RoomTest, TheEndShowsOneResultStopsTheMusicAndCountsTheMatch) {
    // The result, music and counter effects happen only in the match scene, so it must be entered
    // before the state changes.
    EnterScene("Scene_Game");
    Room& room = Join(RoomState::PLAYING, RoomMode::SINGLE, {});
    room.HandleStateChanged(RoomState::ENDED);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(hub_.shown.back(), "Popup_GameResult_SinglePlay");
    EXPECT_EQ(results_[0]->initializedWith, &room);
    EXPECT_EQ(hub_.music.back(), "");
    EXPECT_EQ(engine::Preferences::Get().GetInt(Constants::Key::PLAY_COUNTER), 1);

    // Open result: no second popup, no music stop, no count.
    hub_.open["Popup_GameResult_SinglePlay"] = results_[0];
    room.HandleStateChanged(RoomState::WILL_ENDED);
    // Taken after WILL_ENDED, so that only calls made by ENDED itself could alter the number.
    const std::size_t musicCalls = hub_.music.size();
    room.HandleStateChanged(RoomState::ENDED);
    EXPECT_EQ(results_.size(), 1u);
    EXPECT_EQ(hub_.music.size(), musicCalls);
    EXPECT_EQ(engine::Preferences::Get().GetInt(Constants::Key::PLAY_COUNTER), 1);

    // Closed again: the second end counts a second match, saved to the file.
    hub_.open.clear();
    room.HandleStateChanged(RoomState::PLAYING);
    room.HandleStateChanged(RoomState::ENDED);
    // A second Preferences object reads the file afresh, which proves the counter was saved and
    // not just held in memory. It is 2 because the end reached while a result was open did not
    // count.
    EXPECT_EQ(engine::Preferences(preferences_).GetInt(Constants::Key::PLAY_COUNTER), 2);

    // Destroys the previous room, so `room` and the first popup's initializedWith must not be
    // followed any more.
    Room& friendly = Join(RoomState::PLAYING, RoomMode::FRIENDSHIP_COOPERATIVE, {});
    friendly.avatarCount = 4;
    friendly.HandleStateChanged(RoomState::ENDED);
    EXPECT_EQ(hub_.shown.back(), "Popup_GameResult");
    EXPECT_EQ(results_.back()->avatarCount, 4);
}

TEST_F(RoomTest, EndingStatesOutsideTheMatchSceneAreKeptWithoutEffects) {
    Room& room = Join(RoomState::PLAYING, RoomMode::PVP, {});
    // Drops the load made by joining as PLAYING, so that the list afterwards shows only what the
    // ending caused.
    hub_.loads.clear();
    room.HandleStateChanged(RoomState::ENDED);
    room.HandleStateChanged(RoomState::ENDED);
    EXPECT_EQ(room.state, RoomState::ENDED);
    EXPECT_TRUE(hub_.shown.empty());
    EXPECT_TRUE(hub_.loads.empty());

    // Values belonging to a round, set by hand so that the return to IDLE has something to reset.
    room.addedFriends = {3, 4};
    room.reportedInRound = true;
    room.HandleStateChanged(RoomState::IDLE);
    EXPECT_TRUE(room.addedFriends.empty());
    EXPECT_FALSE(room.reportedInRound);
}

TEST_F(RoomTest, AMalformedPushIsLoggedAndChangesNothing) {
    Room& room = Join(RoomState::IDLE, RoomMode::PVP, Players({{kMe, 1}}));
    auto packet = std::make_shared<Packet>();
    packet->type = Packet::Type::PlayerJoined;
    // Filled by hand, since Push would encode a well-formed body.
    ExtensionData* extension = packet->GetExtensionObject(true);
    // Field 134 as a length-delimited body whose length runs past the end.
    extension->bytes = {0xB2, 0x08, 0x10, 0x0A};
    // Has to exist before the event is handled, or the error would be logged without being
    // captured.
    engine::LogCapture log;
    GameEvent::Handle event = GameEvent::Get(GameEventType::SOCKET_GOT_PACKET, Client::PacketPtr(packet));
    room.HandleEvent(*event);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{kMe}));
    EXPECT_TRUE(hub_.raised.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Room packet"));
}

TEST_F(RoomTest, LeavingAsksTheEdgeServerAndObservingRaisesTheRoomEvent) {
    loopback::LoopbackServer edge({.role = loopback::LoopbackServer::Role::Edge});
    EdgeClient::Get().Connect("127.0.0.1", edge.port());
    Room& room = Join(RoomState::PLAYING, RoomMode::PVP, {});
    room.LeaveRoom();
    // Sending goes through a real socket, so the server is given up to five seconds to receive the
    // one packet.
    EXPECT_EQ(edge.WaitForPackets(Packet::Type::LeaveRoom, 1, std::chrono::seconds(5)).size(), 1u);
    EdgeClient::Get().CloseSilently();

    room.ObserveNextPlayer(1);
    // Covers everything since Join, so neither leaving nor closing the connection raised an event.
    EXPECT_EQ(hub_.raised, Events{MY_ROOM_UPDATED});
    EXPECT_EQ(Room::Get(), &room);
}

}  // namespace
