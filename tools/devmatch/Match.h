#pragma once

#include "devmatch/ItemCatalogue.h"
#include "devmatch/Scenario.h"
#include "net/schema/WireMessages.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace devmatch {

// The boss and its timer of the wave being played, as a room update carries
// them; none is 0 and 0.
struct RoomBoss {
    std::int32_t unitID = 0;
    // Seconds the boss timer runs; negative tells the client there is none,
    // which a room record's default 0 would not (it reads as a timer at 0:00).
    float timer = -1;
    double timerUntilAt = 0;
};

// The edge server's side of one scripted match. Answer takes the client's
// requests (JoinRoom, spawn, merge, upgrade, pause) and returns the packets
// to send back; Due returns the scenario's timed packets whose moment has
// come, for the caller to push. Time is read from the clock given, in
// seconds, so a test can step it; a development run passes the wall clock.
// A join plays the scenario of its mode (the tutorial's 500 and 501 have
// their own files), else the first one given. A pause holds the timeline and
// the resume shifts what is left by the time held, as the client's tutorial
// expects of a real server. The server keeps what the client must see again
// (board places, hit points, card points) and holds the player to the rules
// the client's screens assume, from the item data: a spawn and an upgrade
// cost the card points the client shows as their price and are refused
// without them, and a drop onto a card merges only as the client's merge
// rule allows, else the board stays as it was. Everything else comes from
// the scenario. Thread-safe: Answer runs on a connection's read thread, Due on the
// caller's pump.
class Match {
public:
    using Clock = std::function<double()>;
    static constexpr double kMoveInterval = 0.5;
    static constexpr std::int32_t kJoinedState = 2;
    static constexpr std::int32_t kPlaying = 1000;
    static constexpr std::int32_t kWillEnd = 1001;
    static constexpr std::int32_t kEnded = 2000;
    static constexpr std::uint32_t kPlayerDeck = 1, kBotDeck = 2;
    static constexpr std::uint32_t kPlayerTeam = 1, kBotTeam = 2;

    Match(Scenario scenario, Clock clock, std::shared_ptr<const ItemCatalogue> items = ItemCatalogue::BuiltIn())
        : clock_(std::move(clock)), items_(std::move(items)) {
        scenarios_.push_back(std::move(scenario));
    }

    // A scenario played for joins of its mode; one of a mode already known
    // takes that one's place.
    void AddScenario(Scenario scenario);

    // The signed-in player takes the scenarios' player seat from the next join on.
    void SetPlayer(std::int64_t id, std::string name);

    // Called once when a match reaches its end, with the scenario played
    // (a development world moves the player's tutorial on from it). It runs
    // on the caller of Due, outside the match's lock.
    void SetOnEnded(std::function<void(const Scenario&)> onEnded);

    std::vector<Packet> Answer(const Packet& request);
    std::vector<Packet> Due();

private:
    // A packet built when it falls due, so that it carries the state of
    // that moment (the board after the player's spawns, the hit points left).
    // `make` gets the moment it falls due, shifted by any pause.
    struct Timed {
        double at;
        std::function<Packet(double at)> make;
    };
    struct SideState {
        std::uint32_t hp = 0;
        std::uint32_t money = 0;
        std::vector<Scenario::Card> upgradeCards;
        std::array<Scenario::Card, 15> places{};
        std::array<std::int64_t, 15> placeIDs{};  // the board's card ids; 0 for an empty place
    };

    std::vector<Packet> Join(const Packet& request);
    std::vector<Packet> Spawn();
    // Where the next spawn goes and what it puts there: the scenario's next
    // spawn while it has one and its place is free, else a card of the
    // upgrade row on a free place, drawn from the match's seeded sequence.
    // None when the board is full.
    std::optional<std::pair<std::size_t, Scenario::Card>> NextSpawn();
    // The card points the n-th spawn (from 0) costs; 0 without data.
    std::int32_t SpawnPrice(std::uint32_t spawned) const;
    std::vector<Packet> Merge(const Packet& request);
    std::vector<Packet> Upgrade(const Packet& request);
    std::vector<Packet> Pause(const Packet& request);
    std::vector<Packet> Leave();
    void PlanWave(double joinedAt, const Scenario::Wave& wave);
    void PlanEnd(double joinedAt);
    void At(double at, std::function<Packet(double at)> make);
    void At(double at, std::function<Packet()> make);

    TPlayer MakePlayer(bool bot, bool withResults) const;
    TRoom MakeRoom(std::int32_t state, std::int32_t wave, bool withResults, RoomBoss boss = {}) const;
    Packet RoomUpdate(std::int32_t state, std::int32_t wave, bool withResults, RoomBoss boss = {}) const;
    Packet PlayerUpdate(bool bot, bool withResults) const;

    const Scenario& Played() const { return scenarios_[played_]; }

    std::vector<Scenario> scenarios_;  // never empty; the first plays unknown modes
    std::size_t played_ = 0;
    Clock clock_;
    std::shared_ptr<const ItemCatalogue> items_;
    std::function<void(const Scenario&)> onEnded_;
    mutable std::mutex mutex_;
    bool playing_ = false;
    bool ended_ = false;     // the end fell due and onEnded_ is still to be told
    bool left_ = false;      // the player left the match: the bot won
    std::optional<double> pausedAt_;
    double createdAt_ = 0;  // the clock's time of the join
    std::int32_t mode_ = 0;  // the mode joined, which the room reports
    SideState player_, bot_;
    std::size_t nextSpawn_ = 0;    // the scenario's spawns used
    std::uint32_t spawnCards_ = 0;  // the spawns made, which set the next price
    std::mt19937 draws_;            // reseeded at every join, so a match replays alike
    std::int64_t lastCardID_ = 0;  // the ids of the cards the match puts on boards
    std::vector<Timed> timeline_;  // in order of time, ties in order of planning
    std::size_t nextDue_ = 0;
};

}  // namespace devmatch
