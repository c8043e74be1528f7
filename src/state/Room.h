#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/schema/WireMessages.h"
#include "state/RoomState.h"

class GameEvent;

// The room the player is in: a match of any mode, or a friendship room
// still waiting in its lobby, kept as the edge server reports it. It runs
// the room's state machine (the match scene, the mode's music, the result
// popup, the count of finished matches) and tells the match screens who
// plays against and beside the player. Its events (MY_ROOM_UPDATED,
// ROOM_PLAYER_UPDATED) are raised on the hub through StateHost.
//
// The players are shared: the list, the player's own record and the two
// records frozen with the end-of-match statistics may hold the same player,
// so that an update seen through one is seen through the others, as the
// server means it. Their list therefore lives in `players`; the `players`
// of `troom` is emptied when a room record comes in.
//
// Every push handler gives the same room when applied twice in a row.
// Main thread only.
class Room {
public:
    using PlayerPtr = std::shared_ptr<TPlayer>;

    // The joined room, or null.
    static Room* Get();

    // Takes the room record, the configuration and the player's own record
    // (as is, without merging), applies the room's state and raises
    // MY_ROOM_UPDATED.
    Room(TRoom troom, TRoomConfig troomConfig, TPlayer me);

    const PlayerPtr& myTRoomPlayer() const { return myTRoomPlayer_; }
    // Keeps from the previous record the public, private, game and clan
    // parts and the statistics the new one lacks, then raises ROOM_PLAYER_UPDATED.
    void SetMyTRoomPlayer(PlayerPtr player);

    // The first player on another deck than the player's own; null when none.
    PlayerPtr otherTRoomPlayer() const;
    // The (offset+1)-th player on another deck, or the last one there is.
    PlayerPtr GetOtherTRoomPlayer(int offset) const;
    // The player's own record for 0; otherwise the (offset+1)-th other
    // player on the player's deck, or the last one there is.
    PlayerPtr GetMyOtherTRoomPlayer(int offset) const;
    PlayerPtr GetTPlayerByID(std::int64_t playerID) const;

    bool isStarted() const { return state >= RoomState::PLAYING && state < RoomState::ENDED; }

    void HandleStateChanged(int newState);
    // Applies the room pushes of SOCKET_GOT_PACKET events; ignores the rest.
    void HandleEvent(GameEvent& e);

    // Asks the edge server to leave; the room goes when the server says so.
    void LeaveRoom();
    void ObserveNextPlayer(int offset);

    // Tells this room from every other joined in the process, so that a
    // packet held across a scene change is applied once to each.
    const std::uint64_t serial;
    TRoom troom;
    TRoomConfig troomConfig;
    std::vector<PlayerPtr> players;
    std::int64_t id = 0;
    int mode = 0;
    int state = -1;
    PlayerPtr myTroomPlayerFreezed;
    PlayerPtr otherTroomPlayerFreezed;
    // The player's avatar count when a co-operative room asked for the match scene.
    int avatarCount = 0;
    std::vector<std::int64_t> addedFriends;
    bool reportedInRound = false;

    // The room's own screen refresh, the players' pictures and a step per
    // frame are the screens' business here: these stay empty.
    void RefreshGUI() {}
    void PrepareImageURL(std::int64_t /*playerID*/, const std::string& /*imageURL*/) {}

private:
    void TakePlayers();
    bool IsMine(std::int64_t playerID) const;
    PlayerPtr Target(std::int64_t playerID) const;
    int AvatarCount() const;
    void EnterMatch();
    void ShowResult();

    void OnPlayerJoined(const Packet& packet);
    void OnPlayerLeft(const Packet& packet);
    void OnRoomPlayerUpdated(const Packet& packet);
    void OnTimerUpdated(const Packet& packet);
    void OnRoomUpdated(const Packet& packet);
    void OnRoomPlayerCardPointUpdated(const Packet& packet);
    void OnRoomPlayerDeckUpdated(const Packet& packet);

    PlayerPtr myTRoomPlayer_;
};
