#pragma once

#include "data/ResourceItem.h"
#include "net/schema/WireMessages.h"

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace devworld {

// The purse a price is paid from.
enum class Purse { Free, Coins, Rubies, ClanTokens };

struct Price {
    Purse purse = Purse::Free;
    std::int32_t amount = 0;
};

// What the shop's cell shows as the item's price, so that the player pays
// what the button said: clan tokens, else rubies, else coins, else nothing.
// Items with a store price are paid in the store and cost nothing here.
Price PriceOf(const ResourceItem& item);

// The status of a purchase refused for want of that purse's money.
std::int32_t ShortOf(Purse purse);
// The item of the purse's money (coins, rubies, clan tokens); 0 for none.
std::int32_t CurrencyOf(Purse purse);

// What opening a box (or buying a package) hands out, one line a reward
// line that came up, with its count: the lines outside the groups, each
// that its chance lets through, then one group chosen by the groups'
// shares, whose required lines always come and whose other lines come by
// their chances (the group's first line when none did, so a box is never
// empty). A line of several counts draws one within them. `draw` makes it
// repeatable: the same sequence gives the same contents.
std::vector<TItem> DrawContents(const ResourceItem& item, std::mt19937& draw);

// A player's level as the lobby's header shows it, from the rank points and
// the rank-point thresholds of the game data ("RankEXPs": entry k is what
// level k + 1 needs): the level reached, the points, and the points the next
// level needs (the last threshold at the top level).
struct Level {
    std::int32_t level = 1;
    std::int32_t exp = 0;
    std::int32_t maxEXP = 0;
};
Level LevelOf(std::int32_t rankEXP, std::span<const std::int32_t> thresholds);

// A season pass item after `gained` experience: the experience within the
// level, carried over as each level's need (the pass's `param1` at that
// level) is met, up to the pass's top level.
void GainPassEXP(TItem& passItem, const ResourceItem& pass, std::int32_t gained);

}  // namespace devworld
