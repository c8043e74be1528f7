// Encode and decode of the two heaviest everyday messages: the sign-in reply
// with a full bag and a room update with four complete players. Each decode
// fills a fresh object, as extracting a body does, and reports the heap
// allocations it made.
#include "AllocationCounter.h"

#include "net/schema/networkSerializer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The card depends on n alone, so repeated runs encode the same bytes. For n = 10 the id is
// 100010, dataID 2010, count 4, level 11, exp 130 and grade 0. The remainders keep count in 1 to
// 7, level in 1 to 12 and grade in 0 to 4 as long as n is not negative.
TItem MakeCard(int n) {
    TItem card;
    card.id = 100000 + n;
    card.dataID = 2000 + n % 90;
    card.count = 1 + n % 7;
    card.level = 1 + n % 12;
    card.exp = n * 13;
    card.grade = n % 5;
    card.untilAt = 1700000000u + n;
    card.createdAt = 1.7e9 + n;
    return card;
}

// Only the bag grows with bagItems; the rest holds 35 cards whatever the arguments, so a bag of
// 500 makes 535. The sub-records hang on unique_ptr members, and each must be created before its
// fields are set.
TPlayer MakeFullPlayer(int64_t id, int bagItems) {
    TPlayer player;
    player.id = id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = "Player" + std::to_string(id);
    player.public_->level = 42;
    player.public_->clanID = 77;
    player.public_->clanName = "Defenders";
    player.public_->avatar = std::make_unique<TItem>(MakeCard(1));
    for (int i = 0; i < 5; ++i) {
        player.public_->avatar->cards.push_back(MakeCard(10 + i));
    }
    player.public_->rankLevel = 9;
    player.public_->rankEXP = 1234;
    player.public_->online = true;
    player.private_ = std::make_unique<TPlayerPrivate>();
    player.private_->gameMoney = 123456;
    player.private_->cashMoney = 789;
    player.private_->exp = 4567;
    player.private_->maxEXP = 9000;
    for (int i = 0; i < 3; ++i) {
        player.private_->equipEmotions.push_back(MakeCard(30 + i));
    }
    player.game = std::make_unique<TPlayerGame>();
    player.game->team = 1;
    player.game->spMoney = 350;
    player.game->maxHP = 20;
    player.game->hp = 17;
    player.game->canControl = true;
    player.game->upgradeDeck = std::make_unique<TPlayerDeck>();
    for (int i = 0; i < 5; ++i) {
        player.game->upgradeDeck->items.push_back(MakeCard(40 + i));
        // The reference is used within this pass only, since a later emplace_back may move the
        // elements.
        TPlayerGameStat& stat = player.game->stats.emplace_back();
        stat.card = std::make_unique<TItem>(MakeCard(50 + i));
        stat.spawnCnt = 12;
        stat.totalDamage = 98765;
        stat.killNotBoss = 40;
    }
    player.details = std::make_unique<TPlayerDetails>();
    player.details->rankWin = 100;
    player.details->rankLose = 80;
    player.details->introduction = "Hello there";
    player.clan = std::make_unique<TPlayerClan>();
    player.clan->role = 800;
    player.clothes = std::make_unique<TUnitClothes>();
    player.clothes->hat = std::make_unique<TItem>(MakeCard(60));
    player.privateBag = std::make_unique<TPlayerPrivateBag>();
    // The numbers restart at 0 here, so ids can repeat within a player: MakeCard(1) is both the
    // avatar and the second bag entry.
    for (int i = 0; i < bagItems; ++i) {
        player.privateBag->items.push_back(MakeCard(i));
    }
    player.gameDeck = std::make_unique<TPlayerDeck>();
    for (int i = 0; i < 15; ++i) {
        player.gameDeck->items.push_back(MakeCard(70 + i));
    }
    return player;
}

LoginResult MakeLoginResult() {
    LoginResult result;
    result.message = "Welcome back";
    // The temporary player is moved into the heap object, so its 500 cards are not copied.
    result.player = std::make_unique<TPlayer>(MakeFullPlayer(1, 500));
    result.snsID = "guest-0123456789";
    for (int i = 0; i < 40; ++i) {
        TAchievement& achievement = result.achievements.emplace_back();
        achievement.id = i;
        // Every third entry gets 101, from i = 0 to i = 39, which is 14 of the 40.
        achievement.state = i % 3 == 0 ? 101 : 0;
        achievement.param1 = i * 3;
    }
    for (int i = 0; i < 3; ++i) {
        TEdgeServer& edge = result.edgeServers.emplace_back();
        edge.id = i;
        edge.name = "Channel " + std::to_string(i);
        edge.host = "127.0.0.1:" + std::to_string(9000 + i);
        edge.popularity = 0.5f;
    }
    result.dayContinued = 4;
    return result;
}

RoomUpdated MakeRoomUpdated() {
    RoomUpdated update;
    update.room = std::make_unique<TRoom>();
    TRoom& room = *update.room;
    room.id = 555;
    room.name = "Friendly match";
    room.state = 1000;
    room.maxPlayers = 4;
    room.mode = 2;
    for (int i = 0; i < 4; ++i) {
        // Four players of 55 cards each, with ids 10 to 13; the five spawn cards below bring the
        // room to 225.
        room.players.push_back(MakeFullPlayer(10 + i, 20));
    }
    room.timer = 30.5f;
    room.timerUntilAt = 1.7e9;
    room.teamScoers = {10, 20};
    room.wave = 7;
    for (int i = 0; i < 5; ++i) {
        room.spawnCards.push_back(MakeCard(90 + i));
    }
    return update;
}

// Each call starts with a new writer, so BenchEncode's timing includes the cost of growing the
// output from nothing.
template <class T>
std::vector<uint8_t> Encode(const T& value) {
    ProtoWriter writer;
    networkSerializer::Write(value, writer);
    return writer.TakeBytes();
}

template <class T>
void BenchEncode(benchmark::State& state, const T& value) {
    // Declared outside the loop so that the last size is still there for the counters; value never
    // changes, so one size stands for all passes.
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> encoded = Encode(value);
        bytes = encoded.size();
        // Without this the compiler could drop work whose result nobody reads.
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The input is encoded once, ahead of the loop, so only reading is timed.
template <class T>
void BenchDecode(benchmark::State& state, const T& value) {
    std::vector<uint8_t> encoded = Encode(value);
    // Taken after Encode, because the count runs from program start and would otherwise include
    // the encoder's allocations.
    long before = AllocationCount();
    for (auto _ : state) {
        // Made and destroyed inside the loop, so freeing the decoded message counts towards the
        // time as well.
        T decoded;
        ProtoReader reader(encoded);
        networkSerializer::Read(decoded, reader);
        benchmark::DoNotOptimize(&decoded);
    }
    // Read before the counters are filled in, as adding them can allocate too.
    long made = AllocationCount() - before;
    // Dividing as doubles keeps fractions: 1500 allocations over 1000 passes give 1.5, not 1.
    state.counters["allocs_per_decode"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}

// The message is built before the timed loop starts, and the temporary lives until the call
// returns, so the reference stays valid throughout.
void BM_EncodeLoginResult(benchmark::State& state) { BenchEncode(state, MakeLoginResult()); }
void BM_DecodeLoginResult(benchmark::State& state) { BenchDecode(state, MakeLoginResult()); }
void BM_EncodeRoomUpdated(benchmark::State& state) { BenchEncode(state, MakeRoomUpdated()); }
void BM_DecodeRoomUpdated(benchmark::State& state) { BenchDecode(state, MakeRoomUpdated()); }

// A message of numbers only decodes without touching the heap.
void BM_DecodePing(benchmark::State& state) {
    Ping ping;
    ping.time = 1.7e9;
    ping.latency = 35;
    BenchDecode(state, ping);
}

BENCHMARK(BM_EncodeLoginResult);
BENCHMARK(BM_DecodeLoginResult);
BENCHMARK(BM_EncodeRoomUpdated);
BENCHMARK(BM_DecodeRoomUpdated);
BENCHMARK(BM_DecodePing);

}  // namespace
