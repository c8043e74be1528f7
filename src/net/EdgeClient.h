#pragma once

#include "net/Client.h"

// The connection to the edge server the player picked as a channel: rooms,
// matchmaking, matches and in-room chat. Only LoginEdge, CreateRoom, GetRooms,
// LeaveRoom, StartGame, PauseGame, Say, AllowInviteFriend,
// RoomPlayerDeckUpdated, GameRollNewCard, GameUpgradeCard, UnitShotSkill and
// UseSpawnCard go here alone; JoinRoom and TrackScene go to both servers.
class EdgeClient : public Client {
public:
    static EdgeClient& Get();

    // Tests make their own; the game uses Get.
    EdgeClient();
};
