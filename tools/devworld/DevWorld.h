#pragma once

#include "devworld/PlayerStore.h"
#include "net/schema/WireMessages.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace devworld {

// The world and edge servers of a development run, as request handlers for
// the loopback servers: sign-in keeps the player records of PlayerStore
// (resumed by social id), the lobby's requests are answered from them, and
// nothing is judged: a purchase with a receipt gets what it asked for.
// Each handler returns the packets to send back. Thread-safe.
class DevWorld {
public:
    struct Settings {
        // The edge server announced as edge server 0.
        int edgePort = 0;
        std::string edgeName = "Development";
        // The matches GetPlayHistory reports (see PlayHistory.h); none when empty.
        std::filesystem::path historyFile{};
    };

    DevWorld(PlayerStore& store, Settings settings) : store_(store), settings_(std::move(settings)) {}

    std::vector<Packet> AnswerWorld(const Packet& request);
    std::vector<Packet> AnswerEdge(const Packet& request);

private:
    // The social id the connection signed in with; requests before a
    // sign-in are answered as for nobody. One development player at a time.
    std::string SignedIn() const;

    PlayerStore& store_;
    Settings settings_;
    mutable std::mutex mutex_;
    std::string snsID_;
};

}  // namespace devworld
