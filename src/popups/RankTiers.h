#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ResourceItem;

// The rank tiers as the tier popups read them: a tier's score range from the
// game data's "RankEXPs" (entry k is the points rank level k + 1 needs) and
// its first and last rank level (param1, param2, 1-based), and where a
// player's points put the overview's bar among the tiers. Pure reads of the
// definitions; main thread only, as the definitions are.
namespace RankTiers {

// From this many points on every tier counts as reached.
constexpr int kAllReachedRankEXP = 3500;

struct ScoreRange {
    // The points that enter the tier.
    int minimum = 0;
    // The points that enter the next one.
    int next = 0;
};

// The end of the current rank season in Unix seconds; 0 without a season or
// an end date.
double SeasonEnd();

// "RankEXPs" of the loaded game data; empty without it.
std::span<const std::int32_t> RankEXPs();

// Levels past either end of the table read as 0; a last level past its end
// takes the table's last entry.
ScoreRange RangeOf(const ResourceItem& tier, std::span<const std::int32_t> rankEXPs);

// The tier's own text with its line breaks taken out, else "Above_F" with
// the minimum score in thousands.
std::string MinScoreText(const ResourceItem& tier, std::span<const std::int32_t> rankEXPs);

// The visible TIER definitions in definition order, or all of them.
std::vector<const ResourceItem*> Tiers(bool visibleOnly);

// The bar's position for `rankEXP` over `tiers`, 0 at the lowest tier and
// (N - 1) / N at the highest of N: the tiers reached and the share of the
// last one reached. A tier whose next score is not above its minimum adds no
// share, and no tiers put the bar at 0, so the value is always finite.
float Progress(int rankEXP, std::span<const ResourceItem* const> tiers, std::span<const std::int32_t> rankEXPs);

}  // namespace RankTiers
