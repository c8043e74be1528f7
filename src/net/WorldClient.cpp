/*
 * Creates the game's instance on the first Get and passes its base three SOCKET event types.
 */
#include "net/WorldClient.h"

WorldClient& WorldClient::Get() {
    static WorldClient singleton;
    return singleton;
}

WorldClient::WorldClient()
    : Client("WorldClient", {GameEventType::SOCKET_CONNECTED, GameEventType::SOCKET_DISCONNECTED,
                             GameEventType::SOCKET_CONNECT_FAILED}) {}
