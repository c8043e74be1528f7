#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "devmatch/Match.h"
#include "devmatch/Rooms.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "net/schema/WireEnvelope.h"

namespace devworld {

// The edge server of a development run, as dev-world puts it together: the
// rooms waiting in their lobby answer first; otherwise the world hears of the
// request (the tutorial's joins move the player on) and the scripted match
// answers it. Whoever signs in to the edge server is seated in the match and
// the rooms, and is paid the match's rewards when it ends. The rooms are
// optional. Thread-safe.
class DevEdge {
public:
    DevEdge(PlayerStore& store, DevWorld& world, devmatch::Match& match, devmatch::DevRooms* rooms)
        : store_(store), world_(world), match_(match), rooms_(rooms) {}

    std::vector<Packet> Answer(const Packet& request);

    // Pays the seated player the rewards the ended match showed them, its
    // rank points (which move the level) and its season pass experience,
    // and returns the world's push of the
    // changed player (the client's record changes only by pushes); nothing
    // when nobody is seated.
    std::vector<Packet> MatchEnded(const devmatch::Scenario& played);

    // How a room started from its lobby plays: the scripted match of its mode.
    static devmatch::DevRooms::StartMatch StartIn(devmatch::Match& match);

private:
    PlayerStore& store_;
    DevWorld& world_;
    devmatch::Match& match_;
    devmatch::DevRooms* rooms_;
    std::mutex seatedMutex_;
    std::string seatedSnsID_;  // who signed in to the edge server last
};

}  // namespace devworld
