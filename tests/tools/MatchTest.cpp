/*
 * Tests a scripted card match built from a JSON scenario, along two routes. The fixture tests send
 * requests through a real client to a loopback edge server whose handler calls Match::Answer, and
 * the answers come back as recorded packets. The plain tests call Answer and Due on a Match
 * directly. In both, time comes from a clock that the test sets, so scripted waves, moves and the
 * end fall due only when the test moves the clock and polls Due. A join comes first: it starts the
 * timeline, and scenario times count from it.
 */
#include "app/core/EventListener.h"
#include "app/core/GameEvent.h"
#include "devmatch/Match.h"
#include "devmatch/Scenario.h"
#include "net/EdgeClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

using devmatch::Match;
using devmatch::Scenario;
using loopback::LoopbackServer;
using namespace std::chrono_literals;

// One wave of two monsters, a boss choice, one spawn; the bot wins.
constexpr const char* kScenario = R"({
  "mode": 1, "mapID": 1, "bgmID": "bgm_battle",
  "player": {"id": 7, "name": "Me", "hp": 3, "money": 30, "heroUnitID": 201, "heroCardID": 1100,
             "upgradeCards": [{"dataID": 1000}, {"dataID": 1001}, {"dataID": 1002}, {"dataID": 1003}, {"dataID": 1004}],
             "rewards": [{"dataID": -1, "count": 40}], "spawnCount": 1, "totalDamage": 100, "kills": 1},
  "bot": {"id": 900001, "name": "Bot", "hp": 3, "heroUnitID": 201, "heroCardID": 1100,
          "upgradeCards": [{"dataID": 1000}, {"dataID": 1001}, {"dataID": 1002}, {"dataID": 1003}, {"dataID": 1004}]},
  "spawns": [{"card": {"dataID": 1001, "level": 2}, "slot": 7}],
  "waves": [{"number": 1, "start": 1,
             "monsters": [{"id": 5001, "dataID": 301, "hp": 100, "moves": 3, "step": 200, "shooterSlot": 7, "shotCard": 1001},
                          {"id": 5101, "dataID": 301, "hp": 80, "onBot": true, "delay": 0.5, "moves": 2, "step": 200}],
             "playerHPLoss": 2, "selectBoss": 305}],
  "endAt": 10, "winner": "bot"
})";

// A board to merge on: two daggers and an archer, and card points for
// upgrades up to the top level (100 + 200 + 400 + 700) and three spawns.
constexpr const char* kBoard = R"({
  "mode": 1, "mapID": 1,
  "player": {"id": 7, "name": "Me", "money": 1460, "heroUnitID": 201, "heroCardID": 1100,
             "upgradeCards": [{"dataID": 1000}, {"dataID": 1001}, {"dataID": 1002}, {"dataID": 1003}, {"dataID": 1004}]},
  "bot": {"id": 900001, "name": "Bot", "heroUnitID": 201, "heroCardID": 1100},
  "spawns": [{"card": {"dataID": 1000}, "slot": 0}, {"card": {"dataID": 1000}, "slot": 1},
             {"card": {"dataID": 1001}, "slot": 2}],
  "endAt": 10, "winner": "player"
})";

// Keeps the packets the client reports, in order of arrival, until Receive takes them. It only
// grows while the client is pumped, so a test sees nothing new between two Receive calls.
class Recorder : public EventListener {
public:
    // Other event types are ignored, and so is a packet event without a packet argument, so the
    // size of the list is exactly the number of packets that Receive counts.
    void HandleEvent(GameEvent& e) override {
        if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
        if (const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0)) packets.push_back(*packet);
    }
    std::vector<Client::PacketPtr> packets;
};

// The match behind a loopback edge server, on a clock the test steps.
class MatchTest : public ::testing::Test {
protected:
    // The scenario text is dereferenced without a check, so it must parse: a change to kScenario
    // or kBoard has to keep every field that FromText demands. The clock lambda reads now_ at each
    // call, so a later step of the clock is seen by the match at once.
    explicit MatchTest(const char* scenario = kScenario)
        : match_(*Scenario::FromText(scenario), [this] { return now_.load(); }) {
        // The handler and the listener are in place before Connect, so neither a request nor an
        // early packet can find its receiver missing. The packets that Answer returns are what the
        // server sends back for the request.
        edge_.SetHandler([this](const Packet& request) { return match_.Answer(request); });
        client_.AddListener(recorder_);
        client_.Connect("127.0.0.1", edge_.port());
    }
    // Closes the connection while the recorder, the server and the match still exist; the members
    // are destroyed only after this body has run.
    ~MatchTest() override { client_.CloseSilently(); }

    // The packets that arrive until `count` have come, or 5 s passed.
    std::vector<Client::PacketPtr> Receive(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The loop stops at the first pump that reaches the count, so packets beyond it that came
        // in the same pump are returned too. On a timeout the list is short, which is why callers
        // check its size or types. A count of 0 returns at once without pumping.
        while (recorder_.packets.size() < count && std::chrono::steady_clock::now() < deadline) {
            client_.Pump();
            std::this_thread::sleep_for(1ms);
        }
        std::vector<Client::PacketPtr> received = std::move(recorder_.packets);
        // A moved-from vector is valid but its contents are unspecified, so it is cleared to make
        // the next Receive count from zero.
        recorder_.packets.clear();
        return received;
    }

    // Steps the clock to `until` as a pump would, pushing what falls due.
    std::size_t PlayUntil(double until) {
        // Counts only the packets the server reports as sent, so that the result can be handed to
        // Receive as the number to wait for.
        std::size_t pushed = 0;
        // Due is polled before each step of 0.1 s, and not at the value the clock stops on. From
        // 1000.0, PlayUntil(1000.95) polls up to about 1000.9 and leaves the clock near 1001.0;
        // whatever is due there is pushed by the first poll of the next call.
        for (; now_.load() < until; now_.store(now_.load() + 0.1)) {
            for (const Packet& packet : match_.Due()) pushed += edge_.SendPacket(packet) ? 1 : 0;
        }
        return pushed;
    }

    // Reads a packet's body as T. A null packet or an unreadable body marks the test as failed and
    // yields a default T, so the test goes on. ASSERT cannot be used here, because it needs a
    // function that returns void.
    template <class T>
    static T Body(const Client::PacketPtr& packet) {
        std::optional<T> body = packet ? Utility::Get<T>(*packet) : std::nullopt;
        EXPECT_TRUE(body.has_value());
        return body ? std::move(*body) : T{};
    }

    // Reduces packets to their types, so that one comparison checks both which packets came and in
    // what order. The pointers must not be null.
    static std::vector<Packet::Type> Types(const std::vector<Client::PacketPtr>& packets) {
        std::vector<Packet::Type> types;
        for (const Client::PacketPtr& packet : packets) types.push_back(packet->type);
        return types;
    }

    // Starts a match in mode 1 and takes its three opening packets, so that the next Receive
    // begins with the answer to the test's own request. Tests that do not look at the opening drop
    // the result.
    std::vector<Client::PacketPtr> Join() {
        JoinRoom join;
        join.mode = 1;
        client_.SendPacket(Packet::Type::JoinRoom, join);
        return Receive(3);
    }

    // The join happens at 1000.0, so a wave with start 1 falls due at 1001.0. It is atomic because
    // the handler may read the clock on another thread than the one stepping it. It stands before
    // match_, whose clock callback reads it, and so outlives it.
    std::atomic<double> now_{1000.0};
    Match match_;
    // Declared after match_, so it is destroyed first and its handler cannot reach a match that is
    // gone.
    LoopbackServer edge_{LoopbackServer::Settings{.role = LoopbackServer::Role::Edge}};
    Recorder recorder_;
    // Declared last and so destroyed first, while the recorder it reports to and the server it
    // talks to are still there.
    EdgeClient client_;
};

TEST_F(MatchTest, AJoinGetsTheRoomTheFieldAndThePlayingState) {
    const std::vector<Client::PacketPtr> opening = Join();
    ASSERT_EQ(Types(opening), (std::vector{Packet::Type::JoinRoomResult, Packet::Type::WelcomeField, Packet::Type::RoomUpdated}));

    JoinRoom::Result joined = Body<JoinRoom::Result>(opening[0]);
    EXPECT_EQ(joined.status, StatusCode::SUCCESS);
    ASSERT_TRUE(joined.room && joined.me);
    EXPECT_EQ(joined.room->mode, 1);
    // The join result carries the room in state 2; the RoomUpdated that follows as the third
    // packet moves it to 1000, the playing state.
    EXPECT_EQ(joined.room->state, 2);
    EXPECT_EQ(joined.room->createdAt, static_cast<std::uint32_t>(now_.load()));  // the result's play time counts from it
    EXPECT_EQ(joined.me->id, 7);
    ASSERT_EQ(joined.room->players.size(), 2u);
    const TPlayer& bot = joined.room->players[1];
    ASSERT_TRUE(bot.public_ && bot.game);
    EXPECT_TRUE(bot.public_->isBot);
    for (const TPlayer& player : joined.room->players) {
        ASSERT_TRUE(player.game && player.gameDeck && player.game->upgradeDeck && player.public_->avatar);
        // The board has 15 places, numbered 0 to 14, and all of them are present and empty (dataID
        // 0) before the first spawn. The tests below index the items by place.
        EXPECT_EQ(player.gameDeck->items.size(), 15u);
        for (const TItem& place : player.gameDeck->items) EXPECT_EQ(place.dataID, 0);
        EXPECT_EQ(player.game->upgradeDeck->items.size(), 5u);
        EXPECT_EQ(player.game->hp, player.game->maxHP);
        EXPECT_EQ(player.public_->avatar->dataID, 1100);
    }
    // Each side's deck needs an id of its own, or a deck update could not be told apart between
    // the player and the bot.
    EXPECT_NE(joined.room->players[0].game->deckID, bot.game->deckID);
    EXPECT_GE(joined.me->game->spMoney, 10u);  // the first spawn's price

    WelcomeField welcome = Body<WelcomeField>(opening[1]);
    ASSERT_TRUE(welcome.field);
    EXPECT_EQ(welcome.field->dataID, 1);
    EXPECT_EQ(welcome.field->bgmID, "bgm_battle");
    ASSERT_EQ(welcome.units.size(), 2u);
    EXPECT_EQ(welcome.units[0].type, 0);
    // The two units are the heroes: 201 is the heroUnitID that the scenario gives to both sides,
    // and the player's comes first.
    EXPECT_EQ(welcome.units[0].dataID, 201);
    EXPECT_EQ(welcome.units[0].playerID, 7);

    RoomUpdated playing = Body<RoomUpdated>(opening[2]);
    ASSERT_TRUE(playing.room);
    EXPECT_EQ(playing.room->state, 1000);
}

TEST_F(MatchTest, ASpawnCostsTheDataPriceAndIsRefusedWithoutTheCardPoints) {
    Join();
    client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
    const std::vector<Client::PacketPtr> spawned = Receive(3);
    // A paid spawn brings three packets in a fixed order: the card points left, the card with its
    // place, then the whole player entry. The entry must agree with the two before it, which the
    // checks on place 7 and on spMoney compare.
    ASSERT_EQ(Types(spawned), (std::vector{Packet::Type::RoomPlayerCardPointUpdated, Packet::Type::RoomPlayerDeckUpdated,
                                           Packet::Type::RoomPlayerUpdated}));
    EXPECT_EQ(Body<RoomPlayerCardPointUpdated>(spawned[0]).spMoney, 20u) << "30 less the first spawn's 10";
    RoomPlayerDeckUpdated placed = Body<RoomPlayerDeckUpdated>(spawned[1]);
    // A source of -1 marks a card that comes from outside the board, as opposed to a drag from one
    // place to another.
    EXPECT_EQ(placed.sourceIndex, -1);
    EXPECT_EQ(placed.targetIndex, 7);
    ASSERT_TRUE(placed.card);
    EXPECT_EQ(placed.card->dataID, 1001);
    EXPECT_EQ(placed.card->level, 2);
    EXPECT_GT(placed.card->id, 0);  // a card of the match, not a display item
    RoomPlayerUpdated board = Body<RoomPlayerUpdated>(spawned[2]);
    ASSERT_TRUE(board.player && board.player->gameDeck && board.player->game);
    EXPECT_EQ(board.player->gameDeck->items[7].id, placed.card->id);
    EXPECT_EQ(board.player->game->spMoney, 20u);
    EXPECT_EQ(board.player->game->spawnCards, 1u);

    // Past the scenario's list a card of the upgrade row comes on a free place, for the next price.
    client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
    const std::vector<Client::PacketPtr> drawn = Receive(3);
    ASSERT_EQ(drawn.size(), 3u);
    // The price rises by 10 with each spawn: 30 - 10 = 20, then 20 - 20 = 0.
    EXPECT_EQ(Body<RoomPlayerCardPointUpdated>(drawn[0]).spMoney, 0u);
    const RoomPlayerDeckUpdated second = Body<RoomPlayerDeckUpdated>(drawn[1]);
    EXPECT_NE(second.targetIndex, 7);
    EXPECT_GE(second.card->dataID, 1000);
    EXPECT_LE(second.card->dataID, 1004);

    // The third costs 30: refused, and the entry as it stands comes back.
    client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
    const std::vector<Client::PacketPtr> refused = Receive(1);
    ASSERT_EQ(Types(refused), (std::vector{Packet::Type::RoomPlayerUpdated}));
    const RoomPlayerUpdated unchanged = Body<RoomPlayerUpdated>(refused[0]);
    EXPECT_EQ(unchanged.player->game->spMoney, 0u);
    EXPECT_EQ(unchanged.player->game->spawnCards, 2u);
    EXPECT_EQ(std::ranges::count_if(unchanged.player->gameDeck->items, [](const TItem& card) { return card.id != 0; }), 2);

    // An upgrade costs the card's price at its level: 100 card points for a level-1 card.
    std::optional<GameUpgradeCard::Result> result;
    GameUpgradeCard upgrade;
    upgrade.itemDataID = 1002;
    client_.SendPacket(Packet::Type::GameUpgradeCard, upgrade, [&](const Client::PacketPtr& reply) {
        result = reply ? Utility::Get<GameUpgradeCard::Result>(*reply) : std::nullopt;
    });
    // The callback runs while Receive pumps the client, and the reply is recorded like any other
    // packet, so one packet is awaited. The lambda writes to a local variable, so the pump has to
    // happen inside this scope.
    Receive(1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, StatusCode::NOT_ENOUGH_CARD_MONEY);
}

// The same fixture on kBoard, whose scripted spawns put equal cards on places 0 and 1 and a
// different one on place 2. Its 1460 card points pay for either test's spawns or upgrades.
class MatchBoardTest : public MatchTest {
protected:
    MatchBoardTest() : MatchTest(kBoard) {}

    // The board after one drag, as the client sends it.
    std::vector<Client::PacketPtr> Drop(std::int32_t from, std::int32_t to, std::int32_t dataID, std::size_t answers) {
        RoomPlayerDeckUpdated drop;
        drop.sourceIndex = from;
        drop.targetIndex = to;
        drop.card = std::make_unique<TItem>();
        drop.card->dataID = dataID;
        drop.card->level = 1;
        client_.SendPacket(Packet::Type::RoomPlayerDeckUpdated, drop);
        return Receive(answers);
    }
};

TEST_F(MatchBoardTest, ADropMergesOnlyAsTheMergeRuleAllowsAndARefusalLeavesTheBoard) {
    Join();
    // Plays the three scripted spawns, taking each answer before the next request. They cost 10 +
    // 20 + 30 = 60 of the 1460 card points, which leaves enough for the fourth spawn at the end.
    for (int k = 0; k < 3; ++k) {
        client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
        Receive(3);
    }
    // A dagger on the archer: the rule refuses, nothing moves, no card is lost.
    const std::vector<Client::PacketPtr> refused = Drop(0, 2, 1000, 1);
    ASSERT_EQ(Types(refused), (std::vector{Packet::Type::RoomPlayerUpdated}));
    const RoomPlayerUpdated unchanged = Body<RoomPlayerUpdated>(refused[0]);
    const std::vector<TItem>& kept = unchanged.player->gameDeck->items;
    EXPECT_EQ(kept[0].dataID, 1000);
    EXPECT_EQ(kept[2].dataID, 1001);
    EXPECT_EQ(kept[2].level, 1);

    // Onto an empty place the card moves, keeping its id.
    const std::int64_t archerID = kept[2].id;
    const std::vector<Client::PacketPtr> moved = Drop(2, 9, 1001, 2);
    ASSERT_EQ(Types(moved), (std::vector{Packet::Type::RoomPlayerDeckUpdated, Packet::Type::RoomPlayerUpdated}));
    EXPECT_EQ(Body<RoomPlayerDeckUpdated>(moved[0]).card->id, archerID);
    EXPECT_EQ(Body<RoomPlayerUpdated>(moved[1]).player->gameDeck->items[2].id, 0);

    // A dagger on its equal: one new card, one level up.
    const std::vector<Client::PacketPtr> merged = Drop(0, 1, 1000, 2);
    ASSERT_EQ(merged.size(), 2u);
    const RoomPlayerDeckUpdated up = Body<RoomPlayerDeckUpdated>(merged[0]);
    EXPECT_EQ(up.targetIndex, 1);
    EXPECT_EQ(up.card->dataID, 1000);
    EXPECT_EQ(up.card->level, 2);
    EXPECT_GT(up.card->id, archerID);
    const RoomPlayerUpdated board = Body<RoomPlayerUpdated>(merged[1]);
    const std::vector<TItem>& after = board.player->gameDeck->items;
    // The source place is emptied and the result lies on the target, so two cards have become one.
    EXPECT_EQ(after[0].id, 0);
    EXPECT_EQ(after[1].level, 2);

    // A drop that names a card the place does not hold, or a place off the board, changes nothing.
    EXPECT_EQ(Types(Drop(1, 3, 1004, 1)), (std::vector{Packet::Type::RoomPlayerUpdated}));
    // Place 15 is one past the last. Receive(0) does not wait, so whether an answer came shows
    // only in the next check: it would arrive ahead of the spawn's packets and take the front
    // place there. The text after << is printed only on a failure.
    Drop(1, 15, 1000, 0);
    client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
    EXPECT_EQ(Types(Receive(3)).front(), Packet::Type::RoomPlayerCardPointUpdated) << "the drop off the board is answered";
}

TEST_F(MatchBoardTest, AnUpgradeCostsItsPriceUntilTheTopLevel) {
    Join();  // 1460 card points
    struct Case {
        std::int32_t dataID;
        std::int32_t status;
        std::uint32_t moneyAfter;
    };
    // The cases run on one match and build on each other: 1460 - 100 = 1360, - 200 = 1160, - 400 =
    // 760, - 700 = 60. With 60 left the first upgrade of 1001, at 100, is too dear. Changing the
    // order or the starting money changes the later rows.
    const std::vector<Case> cases{
        {1002, StatusCode::SUCCESS, 1360}, {1002, StatusCode::SUCCESS, 1160}, {1002, StatusCode::SUCCESS, 760},
        {1002, StatusCode::SUCCESS, 60},   {1002, StatusCode::FAILED, 60},    // level 5 is past the price list
        {1001, StatusCode::NOT_ENOUGH_CARD_MONEY, 60}, {4242, StatusCode::FAILED, 60},  // not in the row
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        GameUpgradeCard upgrade;
        upgrade.itemDataID = c.dataID;
        std::optional<GameUpgradeCard::Result> result;
        client_.SendPacket(Packet::Type::GameUpgradeCard, upgrade, [&](const Client::PacketPtr& reply) {
            result = reply ? Utility::Get<GameUpgradeCard::Result>(*reply) : std::nullopt;
        });
        const bool succeeds = c.status == StatusCode::SUCCESS;
        // A success brings the reply, the new card points and the player entry; a refusal is
        // awaited as the reply alone.
        const std::vector<Client::PacketPtr> answered = Receive(succeeds ? 3 : 1);
        ASSERT_TRUE(result.has_value()) << k;
        EXPECT_EQ(result->status, c.status) << k;
        if (!succeeds) continue;
        ASSERT_EQ(Types(answered), (std::vector{Packet::Type::GameUpgradeCardResult, Packet::Type::RoomPlayerCardPointUpdated,
                                                Packet::Type::RoomPlayerUpdated}))
            << k;
        const RoomPlayerUpdated entry = Body<RoomPlayerUpdated>(answered[2]);
        EXPECT_EQ(entry.player->game->spMoney, c.moneyAfter) << k;
        // Card 1002 is third in the upgrade row, hence index 2. It starts at level 1 and the
        // successes are the first four cases, so case k leaves it at level k + 2: level 2 after
        // the first, level 5 after the fourth.
        EXPECT_EQ(entry.player->game->upgradeDeck->items[2].level, static_cast<std::int32_t>(k) + 2) << k;
    }
}

TEST_F(MatchTest, TheWavesPlayInOrderOnTheClockAndTheMatchEndsWithTheScenariosWinner) {
    Join();
    EXPECT_EQ(PlayUntil(1000.95), 0u);  // nothing before the wave
    // Polls past the end at 1010, so one call pushes the whole match. All of it is then received
    // at once and examined as a list.
    const std::size_t pushed = PlayUntil(1011.0);
    const std::vector<Client::PacketPtr> played = Receive(pushed);
    ASSERT_EQ(played.size(), pushed);

    using T = Packet::Type;
    // Monster 5001 moves at 1.5, 2.0, 2.5; 5101 joins at 1.5 and moves at 2.0, 2.5.
    std::vector<Client::PacketPtr> mine;
    for (const Client::PacketPtr& packet : played) {
        if (packet->type == T::UnitMove && Body<UnitMove>(packet).unitID == 5001) mine.push_back(packet);
    }
    ASSERT_EQ(mine.size(), 3u);
    for (std::size_t k = 0; k < mine.size(); ++k) {
        const UnitMove move = Body<UnitMove>(mine[k]);
        EXPECT_FLOAT_EQ(move.posX, 200.0f * static_cast<float>(k + 1));
        // A move carries its scripted moment and not the time of the poll that sent it, so the
        // value is exact even though the clock advances in rounded steps of 0.1. The velocity
        // follows from the script: 200 units in 0.5 s is 400 per second.
        EXPECT_DOUBLE_EQ(move.timestamp, 1001.0 + 0.5 * static_cast<double>(k + 1));
        EXPECT_FLOAT_EQ(move.velX, 400.0f);
    }
    RoomUpdated wave = Body<RoomUpdated>(played[0]);
    EXPECT_EQ(wave.room->wave, 1);
    EXPECT_EQ(Body<UnitJoined>(played[1]).unit->id, 5001);
    EXPECT_EQ(Body<UnitJoined>(played[1]).unit->type, 2);

    // Each monster: shot, hit, gone dead, in that order.
    for (const std::int64_t unit : {5001, 5101}) {
        // Collects just the packets that concern this monster, since those of the two monsters are
        // interleaved in the stream. The comparison then also catches a missing or a doubled
        // packet.
        std::vector<T> fate;
        for (const Client::PacketPtr& packet : played) {
            if (packet->type == T::CardShotSkill && static_cast<std::int64_t>(Body<CardShotSkill>(packet).targetUnitID) == unit) fate.push_back(packet->type);
            if (packet->type == T::UnitAttacked && static_cast<std::int64_t>(Body<UnitAttacked>(packet).targetID) == unit) fate.push_back(packet->type);
            if (packet->type == T::UnitLeft && Body<UnitLeft>(packet).unitID == unit) {
                EXPECT_TRUE(Body<UnitLeft>(packet).dead);
                fate.push_back(packet->type);
            }
        }
        EXPECT_EQ(fate, (std::vector{T::CardShotSkill, T::UnitAttacked, T::UnitLeft})) << unit;
    }

    // After the wave: the hit points lost, the boss choice; then the end.
    const std::vector<T> types = Types(played);
    ASSERT_GE(types.size(), 6u);
    // Nothing is scripted between the boss choice and the end, so the closing packets can be taken
    // from the back, whatever number of moves came before.
    const std::vector<T> tail(types.end() - 6, types.end());
    EXPECT_EQ(tail, (std::vector{T::RoomPlayerUpdated, T::ShowSelectBoss, T::RoomPlayerUpdated, T::RoomPlayerUpdated,
                                 T::RoomUpdated, T::RoomUpdated}));
    // Counts from the end, so at(1) is the last packet and at(6) the first of the tail above.
    const auto at = [&](std::size_t fromEnd) { return played[played.size() - fromEnd]; };
    // The player started with 3 hit points and the wave's playerHPLoss is 2.
    EXPECT_EQ(Body<RoomPlayerUpdated>(at(6)).player->game->hp, 1u);
    EXPECT_EQ(Body<ShowSelectBoss>(at(5)).unitID, 305u);
    const RoomPlayerUpdated mineAtEnd = Body<RoomPlayerUpdated>(at(4));
    ASSERT_EQ(mineAtEnd.player->game->rewards.size(), 1u);
    EXPECT_EQ(mineAtEnd.player->game->rewards[0].count, 40);
    ASSERT_EQ(mineAtEnd.player->game->stats.size(), 1u);
    EXPECT_EQ(mineAtEnd.player->game->stats[0].totalDamage, 100);
    EXPECT_TRUE(Body<RoomPlayerUpdated>(at(3)).player->public_->isBot);
    // The end comes in two steps: the room goes to 1001 after both player entries with the results
    // are out, and then to 2000, which names the winner.
    EXPECT_EQ(Body<RoomUpdated>(at(2)).room->state, 1001);
    const RoomUpdated ended = Body<RoomUpdated>(at(1));
    EXPECT_EQ(ended.room->state, 2000);
    EXPECT_EQ(ended.room->winnerTeamTag, Match::kBotTeam);

    // The match is over: no spawn is answered and nothing more falls due.
    client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
    EXPECT_EQ(PlayUntil(1100.0), 0u);
}

TEST_F(MatchTest, ACancelStopsTheMatchAndANewJoinPlaysItAfresh) {
    Join();
    // A JoinRoom with its mode left at the default is the cancel; a real join sets one.
    JoinRoom cancel;
    client_.SendPacket(Packet::Type::JoinRoom, cancel);
    client_.SendPacket(Packet::Type::GameRollNewCard, GameRollNewCard{});
    ASSERT_EQ(Join().size(), 3u);  // nothing came between: the cancel and the spawn had no answer
    // The clock has not moved since the first join, so the new match also starts at 1000.0 and its
    // wave falls due at 1001.0. Packets before that would be left over from the cancelled match.
    EXPECT_EQ(PlayUntil(1000.9), 0u);
    EXPECT_GT(PlayUntil(1001.1), 0u);
}

// Builds a request for tests that call Match::Answer directly, without client and server. The type
// must fit the body, as nothing here compares the two.
Packet Request(Packet::Type type, const WireObject& body) {
    Packet packet;
    packet.type = type;
    Utility::AppendValue(packet, body);
    return packet;
}

TEST(ScenarioTest, APauseHoldsTheTimelineAndTheResumeShiftsWhatIsLeft) {
    // No server is involved and the test runs on one thread, so a plain double, captured by
    // reference, serves as the clock.
    double now = 1000.0;
    Match match(*Scenario::FromText(kScenario), [&now] { return now; });
    JoinRoom join;
    join.mode = 1;
    ASSERT_EQ(match.Answer(Request(Packet::Type::JoinRoom, join)).size(), 3u);
    PauseGame pause;
    pause.pause = true;
    EXPECT_TRUE(match.Answer(Request(Packet::Type::PauseGame, pause)).empty());  // no answer is awaited
    now = 1004.0;
    EXPECT_TRUE(match.Due().empty());  // held across the wave's start at 1001
    pause.pause = false;
    match.Answer(Request(Packet::Type::PauseGame, pause));

    // Held 4 s: the wave starts at 1005 and the moves carry their shifted moments.
    now = 1004.9;
    EXPECT_TRUE(match.Due().empty());
    // One poll returns everything overdue. The moves scripted at 1.5 and 2.0 s become 1005.5 and
    // 1006.0 after the shift of 4 s; the third, at 1006.5, is still ahead. These values are exact
    // in a double, so the vectors can be compared with ==.
    now = 1006.0;
    std::vector<double> moments;
    for (const Packet& packet : match.Due()) {
        if (packet.type != Packet::Type::UnitMove) continue;
        const std::optional<UnitMove> move = Utility::Get<UnitMove>(packet);
        if (move && move->unitID == 5001) moments.push_back(move->timestamp);
    }
    EXPECT_EQ(moments, (std::vector<double>{1005.5, 1006.0}));
}

// The tutorial's joins play their own files; every other mode the first one.
TEST(ScenarioTest, AJoinPlaysTheScenarioOfItsModeWithItsBossTimerAndReportsItsEnd) {
    // CLIENT_SOURCE_DIR has to be a string literal set by the build, since it is joined to the
    // path at compile time.
    std::optional<Scenario> pvp = Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json");
    std::optional<Scenario> tutorial = Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/tutorial.json");
    std::optional<Scenario> coop = Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/tutorial_coop.json");
    ASSERT_TRUE(pvp && tutorial && coop);
    double now = 0.0;
    // The scenario given to the constructor is the fallback for modes that no added scenario has,
    // so the order matters: here it is the one for mode 1.
    Match match(std::move(*pvp), [&now] { return now; });
    match.AddScenario(std::move(*tutorial));
    match.AddScenario(std::move(*coop));
    // Replaces the identity written in the scenario files; each join below must then report id 42.
    match.SetPlayer(42, "Newcomer");
    std::vector<std::int32_t> ended;
    match.SetOnEnded([&](const Scenario& played) { ended.push_back(played.mode); });

    const auto join = [&](std::int32_t mode) {
        Packet packet;
        packet.type = Packet::Type::JoinRoom;
        JoinRoom body;
        body.mode = mode;
        Utility::AppendValue(packet, body);
        return match.Answer(packet);
    };
    // Each join replaces the match before it, without a cancel. Mode 7 has no scenario, so it gets
    // map 1 from the first one but keeps 7 as the room's mode.
    for (const auto& [mode, mapID] : {std::pair{500, 4}, std::pair{501, 2}, std::pair{7, 1}}) {
        const std::vector<Packet> opening = join(mode);
        ASSERT_EQ(opening.size(), 3u) << mode;
        const std::optional<JoinRoom::Result> joined = Utility::Get<JoinRoom::Result>(opening[0]);
        const std::optional<WelcomeField> welcome = Utility::Get<WelcomeField>(opening[1]);
        ASSERT_TRUE(joined && joined->room && joined->me && welcome && welcome->field) << mode;
        EXPECT_EQ(joined->room->mode, mode) << "a mode without its own scenario plays the first as a match of that mode";
        EXPECT_EQ(joined->me->id, 42);
        EXPECT_EQ(welcome->field->dataID, mapID) << mode;
        // The co-operative tutorial's bot is the player's teammate; elsewhere it is the opponent.
        ASSERT_EQ(joined->room->players.size(), 2u);
        const bool sameTeam = joined->room->players[0].game->team == joined->room->players[1].game->team;
        EXPECT_EQ(sameTeam, mode == 501) << mode;
    }

    // The co-operative tutorial's second wave brings the boss with a 20 s timer.
    join(501);
    const double joinedAt = now;
    std::optional<float> firstWaveTimer;
    std::optional<TRoom> bossWave;
    // Steps of 0.25 are exact in a double, so the polls hit the scripted times without drift. The
    // range runs past the match's end, which the check on ended depends on.
    for (; now <= 30.0; now += 0.25) {
        for (const Packet& packet : match.Due()) {
            if (packet.type != Packet::Type::RoomUpdated) continue;
            std::optional<RoomUpdated> updated = Utility::Get<RoomUpdated>(packet);
            // Only updates of a running match count. The closing updates also carry a room, and
            // taking them could overwrite the boss wave's timer.
            if (!updated || !updated->room || updated->room->state != Match::kPlaying) continue;
            if (updated->room->wave == 1 && !firstWaveTimer) firstWaveTimer = updated->room->timer;
            if (updated->room->wave == 2) bossWave = std::move(*updated->room);
        }
    }
    ASSERT_TRUE(firstWaveTimer.has_value());
    EXPECT_LT(*firstWaveTimer, 0.0f) << "a wave without a boss timer must not read as a timer at 0:00";
    ASSERT_TRUE(bossWave.has_value());
    EXPECT_EQ(bossWave->bossUnitID, 304);
    EXPECT_FLOAT_EQ(bossWave->timer, 20.0f);
    // The timer is sent both as a length and as an absolute moment. The second wave starts 14 s
    // after the join and the timer runs 20 s, so with a join at 0 it is up at 34.
    EXPECT_DOUBLE_EQ(bossWave->timerUntilAt, joinedAt + 14.0 + 20.0);
    // The three joins that were replaced above are not in the list: a match that is given up for
    // another does not report an end.
    EXPECT_EQ(ended, (std::vector<std::int32_t>{501}));  // once, after the end fell due
}

TEST(ScenarioTest, TheDevelopmentScenarioPlaysAWholeMatch) {
    std::optional<Scenario> scenario = Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json");
    ASSERT_TRUE(scenario.has_value());
    EXPECT_EQ(scenario->player.upgradeCards.size(), 5u);
    EXPECT_GE(scenario->player.money, 10u);
    // Copied before the scenario is moved into the match, as it is the bound of the loop below.
    const double endAt = scenario->endAt;
    double now = 0.0;
    Match match(std::move(*scenario), [&now] { return now; });
    Packet join;
    join.type = Packet::Type::JoinRoom;
    JoinRoom body;
    body.mode = 1;
    Utility::AppendValue(join, body);
    ASSERT_EQ(match.Answer(join).size(), 3u);

    std::vector<Packet> played;
    // The bound is included so that the end itself is polled. With steps of 0.5, endAt has to fall
    // on a half second, or the last poll would come before it.
    for (; now <= endAt; now += 0.5) {
        for (Packet& packet : match.Due()) played.push_back(std::move(packet));
    }
    ASSERT_FALSE(played.empty());
    // The closing room update must be the very last packet, so back() is read without searching.
    const std::optional<RoomUpdated> ended = Utility::Get<RoomUpdated>(played.back());
    ASSERT_TRUE(ended && ended->room);
    EXPECT_EQ(ended->room->state, Match::kEnded);
    EXPECT_EQ(ended->room->winnerTeamTag, Match::kPlayerTeam);
    EXPECT_GT(std::ranges::count(played, Packet::Type::UnitLeft, &Packet::type), 0);
}

// The first tutorial match must let the in-match tips run: five cards for
// the merge tip with one equal pair, card points that last exactly five
// spawns at the data's prices (10, 20, 30, 40, 50), and no sixth, so that
// the spawn tip goes.
TEST(ScenarioTest, TheTutorialScenarioPlaysTheFirstTutorialLevel) {
    std::optional<Scenario> tutorial = Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/tutorial.json");
    ASSERT_TRUE(tutorial.has_value());
    EXPECT_EQ(tutorial->mode, 500);
    ASSERT_EQ(tutorial->spawns.size(), 5u);
    std::set<std::pair<std::int32_t, std::int32_t>> kinds;
    for (const Scenario::Spawn& spawn : tutorial->spawns) kinds.insert({spawn.card.dataID, spawn.card.level});
    // Five cards with four distinct pairs of dataID and level leave exactly one duplicate, which
    // is the pair that can merge.
    EXPECT_EQ(kinds.size(), 4u);  // one pair among the five

    // The clock stands still: spawns are answered on request and need no time to pass.
    Match match(std::move(*tutorial), [] { return 0.0; });
    Packet join;
    join.type = Packet::Type::JoinRoom;
    JoinRoom body;
    body.mode = 500;
    Utility::AppendValue(join, body);
    match.Answer(join);
    Packet spawn;
    spawn.type = Packet::Type::GameRollNewCard;
    std::vector<std::uint32_t> points;
    // The sixth request is the refused one. A refusal sends the player entry and no card-point
    // update, so it adds nothing to points.
    for (int k = 0; k < 6; ++k) {
        for (const Packet& packet : match.Answer(spawn)) {
            if (const auto updated = packet.type == Packet::Type::RoomPlayerCardPointUpdated
                                         ? Utility::Get<RoomPlayerCardPointUpdated>(packet)
                                         : std::nullopt) {
                points.push_back(updated->spMoney);
            }
        }
    }
    // The values imply a start of 150: less 10 is 140, less 20 is 120, less 30 is 90, less 40 is
    // 50, less 50 is 0.
    EXPECT_EQ(points, (std::vector<std::uint32_t>{140, 120, 90, 50, 0}));
}

TEST(ScenarioTest, AFileThatIsNoMatchIsRefused) {
    const std::string valid = kScenario;
    // Changes the first occurrence in a fresh copy of the valid text. The searched text must occur
    // exactly as written, spaces included: otherwise find returns npos and replace throws
    // std::out_of_range.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Apart from the broken JSON, each case differs from the valid scenario in one place, so a
    // refusal can be put down to that change. Slot 15 is one past the 15 places, and a wave at 11
    // lies after endAt 10.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"not json", "{\"mode\": "},
        {"no map", with("\"mapID\": 1,", "")},
        {"a spawn off the board", with("\"slot\": 7", "\"slot\": 15")},
        {"a shooter off the board", with("\"shooterSlot\": 7", "\"shooterSlot\": -1")},
        {"a wave after the end", with("\"start\": 1,", "\"start\": 11,")},
        {"a monster without id", with("\"id\": 5001,", "")},
        {"two monsters with one id", with("\"id\": 5101,", "\"id\": 5001,")},
        {"a wrongly typed field", with("\"mapID\": 1", "\"mapID\": \"one\"")},
    };
    for (const auto& [name, text] : cases) EXPECT_FALSE(Scenario::FromText(text).has_value()) << name;
    EXPECT_FALSE(Scenario::FromFile("/nonexistent/scenario.json").has_value());
    // The unchanged text must still load; without this check the refusals above could all come
    // from a fault in the base text.
    EXPECT_TRUE(Scenario::FromText(valid).has_value());
}

}  // namespace

namespace {

// Leaving gives the match up at once: the bot wins, nothing more falls due,
// and the end is not reported as played (it pays nothing).
TEST(ScenarioTest, LeavingEndsTheMatchAtOnceAsALossThatPaysNothing) {
    std::optional<Scenario> scenario = Scenario::FromFile(CLIENT_SOURCE_DIR "/tools/devmatch/scenario.json");
    ASSERT_TRUE(scenario.has_value());
    double now = 0.0;
    Match match(std::move(*scenario), [&now] { return now; });
    int ended = 0;
    match.SetOnEnded([&](const Scenario&) { ++ended; });
    // The request needs no body, so the same packet serves before the join, during the match and
    // after it has been left.
    Packet leave;
    leave.type = Packet::Type::LeaveRoom;
    EXPECT_TRUE(match.Answer(leave).empty()) << "no match, nothing to leave";

    Packet join;
    join.type = Packet::Type::JoinRoom;
    JoinRoom body;
    body.mode = 1;
    Utility::AppendValue(join, body);
    ASSERT_EQ(match.Answer(join).size(), 3u);
    // Lets part of the match play, so that the leave interrupts a running timeline. The packets
    // due so far are dropped, as only the answer to the leave matters.
    now = 2;
    match.Due();
    const std::vector<Packet> left = match.Answer(leave);
    ASSERT_FALSE(left.empty());
    const std::optional<RoomUpdated> last = Utility::Get<RoomUpdated>(left.back());
    ASSERT_TRUE(last && last->room);
    EXPECT_EQ(last->room->state, Match::kEnded);
    EXPECT_EQ(last->room->winnerTeamTag, Match::kBotTeam);
    // Neither entry may list rewards, although the scenario's own ending could hand them out.
    for (const TPlayer& player : last->room->players) EXPECT_TRUE(player.game->rewards.empty());
    // Far beyond the scripted end: had the timeline survived the leave, its remaining steps would
    // all fall due in this one poll, and the end would be reported.
    now = 1000;
    EXPECT_TRUE(match.Due().empty());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(match.Answer(leave).empty()) << "left once";
}

}  // namespace
