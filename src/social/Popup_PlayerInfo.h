#pragma once

#include <cstdint>
#include <memory>

#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The profile of one player, asked from the world server when it is opened;
// its views are built on top of the record it keeps.
class Popup_PlayerInfo : public UIPopup {
public:
    void Initialize(std::int64_t playerID);

    std::int64_t playerID = 0;
    // The profile once a successful reply came; null until then.
    std::unique_ptr<TPlayer> tplayer;
};
