#pragma once

#include "net/Client.h"

// The connection to the world server: account, lobby, shop, clans, friends,
// chat and persistence. Every message but those listed for EdgeClient goes here.
class WorldClient : public Client {
public:
    static WorldClient& Get();

    // Tests make their own; the game uses Get.
    WorldClient();
};
