#pragma once

#include <memory>

#include "net/schema/WireMessages.h"
#include "ui/UIPanel.h"

// The clan page of the lobby (page TAB_CLAN). It owns the last GetClan reply
// of the player's own clan and is the one writer of MyPlayer::tclan: it
// fetches the clan when asked and after every UPDATE_MY_CLAN a clan screen
// raises, then raises MY_CLAN_UPDATED. The views are built on top of this.
class Tab_Teams : public UIPanel {
public:
    static constexpr int TAB_CLAN = 4;

    // Asks the world server for the player's own clan.
    void RequestGet(bool withLoading);
    void HandleEvent(GameEvent& e) override;

    // The last reply for the player's own clan; null until the first.
    std::unique_ptr<GetClan::Result> data;

private:
    void HandleGetClan(GetClan::Result result);
};
