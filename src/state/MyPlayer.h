#pragma once

#include <memory>
#include <vector>

#include "app/core/EventListener.h"
#include "net/schema/WireMessages.h"

// The signed-in player: the player record the world server sent at sign-in
// and keeps current, with the castle and achievements of the sign-in. The
// hub makes one for every LoginResult and owns it; for its life it listens
// to the hub and to the world connection. Main thread only.
class MyPlayer : public EventListener {
public:
    // The signed-in player, or null.
    static MyPlayer* Get();

    // Keeps copies of the castle and the achievements of the sign-in and the
    // record as given, then registers with the hub and WorldClient.
    MyPlayer(const LoginResult& lr, TPlayer tplayer);
    // Unregisters from the hub and WorldClient.
    void Destroy();

    std::int64_t id() const { return tplayer_.id; }
    const TPlayer& tplayer() const { return tplayer_; }
    TPlayer& tplayer() { return tplayer_; }
    // Keeps from the previous record the public, private, game, bag and clan
    // parts the new one lacks, then raises MY_PLAYER_UPDATED.
    void SetTPlayer(TPlayer player);

    // The first bag item of that definition, or null.
    const TItem* GetItemByItemID(int itemDataID) const;

    void HandleEvent(GameEvent& e) override;

    const TCastle* tcastle() const { return tcastle_.get(); }
    std::vector<TAchievement> achievements;

private:
    TPlayer tplayer_;
    std::unique_ptr<TCastle> tcastle_;
};
