#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "devmatch/ItemCatalogue.h"
#include "devworld/PlayerStore.h"
#include "net/schema/WireMessages.h"

namespace devworld {

// What the world server tells a player once a rank season is over.
struct SeasonEndNews {
    ShowSeasonEnd message;
    // The record with the season's rewards in it.
    TPlayer player;
};

// The last rank season that ended by `now`, told to a player once: the tier
// their rank level finished in (20000 + the id of the season's first reward
// group whose Param1 reaches the level, the last group past them all, and
// 20000 with no rewards for a player without rank points) and that group's
// rewards, which go into the record. The record keeps the season told of
// ("seasonEndTold"), so a second call, or one before any season ended,
// says nothing. None for an unknown social id.
std::optional<SeasonEndNews> TellSeasonEnd(PlayerStore& store, const std::string& snsID,
                                           const devmatch::ItemCatalogue& items,
                                           std::chrono::system_clock::time_point now);

}  // namespace devworld
