#pragma once

#include "devmatch/ItemCatalogue.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace devworld {

// The daily offers of a player's record, kept as bag items: the shop's
// state (RANDOM_SHOP: `untilAt` the next UTC midnight, `param1` 1 once
// the day's reset is used) and six slots (RANDOM_SHOP_1 to _END: `param1`
// the card offered, `param2` its copies, `param3` or `param4` the price
// in coins or rubies, `exp` 1 once bought, `untilAt` the end of the
// offer). The offers are copies of cards the player can upgrade, drawn
// from a sequence seeded by the player, the day and the day's resets, so
// a run replays alike; the rarer the card, the fewer the copies and the
// higher the price, and the two rarest of the six are sold for rubies.
// Days count from 1970-01-01 UTC.

// Stocks the shop for `today` when the record has none or its day is
// over; a stocked shop, bought slots and all, is left as it is.
void OpenDailyShop(nlohmann::json& record, const devmatch::ItemCatalogue& items, std::int64_t today);

// The reset a watched video brings: a fresh draw for the rest of the day,
// once a day. False, nothing changed, when today's reset is used.
bool ResetDailyShop(nlohmann::json& record, const devmatch::ItemCatalogue& items, std::int64_t today);

}  // namespace devworld
