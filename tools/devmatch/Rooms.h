#pragma once

#include "net/schema/WireMessages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devmatch {

// The rooms of the development edge server that wait in their lobby before
// a match: the room browser's list, rooms made with the form and joined by
// id (with their password), and the friendship rooms' lobby, from which the
// master starts the match. A started room hands over to the scripted match
// (the caller's StartMatch, which answers as a join of that mode would).
// One player signs in at a time; the others in a room are whoever the
// server seated there. Thread-safe: Answer runs on a connection's read thread.
class DevRooms {
public:
    static constexpr std::int32_t kIdleLobby = 1;

    // A room as the server keeps it.
    struct Room {
        std::int64_t id = 0;
        std::string name;
        std::string secret;
        std::int32_t mode = 0;
        std::int32_t minLevel = 1;
        std::int32_t maxPlayers = 2;
        std::int32_t state = kIdleLobby;
        std::int64_t masterPlayerID = 0;
        std::string masterPlayerName;
        std::vector<TPlayer> players;
    };

    using StartMatch = std::function<std::vector<Packet>(std::int32_t mode)>;

    explicit DevRooms(StartMatch startMatch) : startMatch_(std::move(startMatch)) {}

    // The signed-in player, as rooms seat them.
    void SetPlayer(const TPlayer& player);
    // Adds a room as if another player had made it (for tests and data files).
    void AddRoom(Room room);
    // The open rooms of a data file, each made by the player it names:
    //   {"rooms": [{"name": "...", "mode": 8, "secret": "1234", "minLevel": 1,
    //               "master": {"id": 900101, "name": "...", "level": 3, "rankEXP": 120}}]}
    // None, with the reason logged, when the file does not read.
    static std::optional<std::vector<Room>> LoadRooms(const std::string& path);

    // The answer to a request about a waiting room; none for every other
    // request (matchmaking, the match itself), which the caller passes on.
    std::optional<std::vector<Packet>> Answer(const Packet& request);

    // The room the player waits in, if any.
    std::optional<Room> JoinedRoom() const;

private:
    std::vector<Packet> List(const Packet& request) const;
    std::vector<Packet> Create(const Packet& request);
    std::vector<Packet> JoinByID(const Packet& request, const JoinRoom& join);
    // Puts the player into the room and answers as a successful join.
    std::vector<Packet> Seat(const Packet& request, Room& room);
    std::vector<Packet> Start(const Packet& request);
    std::vector<Packet> Leave();
    std::vector<Packet> Say(const Packet& request);

    TRoom ToTRoom(const Room& room) const;
    Room* Joined();

    StartMatch startMatch_;
    mutable std::mutex mutex_;
    std::optional<TPlayer> player_;
    std::map<std::int64_t, Room> rooms_;
    std::int64_t nextRoomID_ = 100;
    // The room the player sits in; 0 for none.
    std::int64_t joinedID_ = 0;
};

}  // namespace devmatch
