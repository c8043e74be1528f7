#pragma once

#include "devmatch/Scenario.h"
#include "net/schema/WireMessages.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace devmatch {

// The edge server's side of one scripted match. Answer takes the client's
// requests (JoinRoom, spawn, merge, upgrade) and returns the packets to send
// back; Due returns the scenario's timed packets whose moment has come, for
// the caller to push. Time is read from the clock given, in seconds, so a
// test can step it; a development run passes the wall clock. The server
// keeps only what the client must see again (board places, hit points, card
// points) and decides nothing. Thread-safe: Answer runs on a connection's
// read thread, Due on the caller's pump.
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

    Match(Scenario scenario, Clock clock) : scenario_(std::move(scenario)), clock_(std::move(clock)) {}

    // The signed-in player takes the scenario's player seat from the next join on.
    void SetPlayer(std::int64_t id, std::string name);

    std::vector<Packet> Answer(const Packet& request);
    std::vector<Packet> Due();

private:
    // A packet built when it falls due, so that it carries the state of
    // that moment (the board after the player's spawns, the hit points left).
    struct Timed {
        double at;
        std::function<Packet()> make;
    };
    struct SideState {
        std::uint32_t hp = 0;
        std::uint32_t money = 0;
        std::vector<Scenario::Card> upgradeCards;
        std::array<Scenario::Card, 15> places{};
    };

    std::vector<Packet> Join(const Packet& request);
    std::vector<Packet> Spawn();
    std::vector<Packet> Merge(const Packet& request);
    std::vector<Packet> Upgrade(const Packet& request);
    void PlanWave(double joinedAt, const Scenario::Wave& wave);
    void PlanEnd(double joinedAt);
    void At(double at, std::function<Packet()> make);

    TPlayer MakePlayer(bool bot, bool withResults) const;
    TRoom MakeRoom(std::int32_t state, std::int32_t wave, bool withResults) const;
    Packet RoomUpdate(std::int32_t state, std::int32_t wave, bool withResults) const;
    Packet PlayerUpdate(bool bot, bool withResults) const;

    Scenario scenario_;
    Clock clock_;
    mutable std::mutex mutex_;
    bool playing_ = false;
    SideState player_, bot_;
    std::size_t nextSpawn_ = 0;
    std::vector<Timed> timeline_;  // in order of time, ties in order of planning
    std::size_t nextDue_ = 0;
};

}  // namespace devmatch
