/*
 * Creates the game's instance on the first Get and passes its base three EDGE_SOCKET event types.
 */
#include "net/EdgeClient.h"

EdgeClient& EdgeClient::Get() {
    static EdgeClient singleton;
    return singleton;
}

EdgeClient::EdgeClient()
    : Client("EdgeClient", {GameEventType::EDGE_SOCKET_CONNECTED, GameEventType::EDGE_SOCKET_DISCONNECTED,
                            GameEventType::EDGE_SOCKET_CONNECT_FAILED}) {}
