/*
 * Derives the tiers' score ranges, their texts and the progress bar's position from the tier
 * definitions and the RankEXPs table. A caller fetches the table with RankEXPs and the list with
 * Tiers and passes them to the functions that need them. The span and the pointers refer to the
 * loaded definitions and do not own them.
 */
#include "popups/RankTiers.h"

#include <algorithm>

#include "app/core/UtilityCollections.h"
#include "app/core/UtilityFormat.h"
#include "data/GameData.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"

namespace RankTiers {

namespace {

int Level(const ConditionValue<float>& value) { return static_cast<int>(value.Get(1, 0)); }

}  // namespace

double SeasonEnd() {
    const ResourceItem* season = ResourceManager::Get().resLastSeason();
    return season != nullptr && season->untilAt ? static_cast<double>(season->untilAt->time_since_epoch().count()) : 0.0;
}

std::span<const std::int32_t> RankEXPs() {
    const std::vector<std::int32_t>* table = GameData::Get().GetIntArray("RankEXPs");
    return table != nullptr ? std::span<const std::int32_t>(*table) : std::span<const std::int32_t>();
}

ScoreRange RangeOf(const ResourceItem& tier, std::span<const std::int32_t> rankEXPs) {
    const int first = Level(tier.param1);
    const int last = Level(tier.param2);
    ScoreRange range;
    // Levels count from 1 and entries from 0: first level 4 and last level 6 read entry 3 as the
    // minimum and entry 6, level 7's, as the next score. If the table ends at entry 5, that one
    // serves as the next score.
    range.minimum = Utility::GetSafe(rankEXPs, first - 1, 0);
    range.next = Utility::GetSafe(rankEXPs, last, Utility::GetSafe(rankEXPs, last - 1, 0));
    return range;
}

std::string MinScoreText(const ResourceItem& tier, std::span<const std::int32_t> rankEXPs) {
    if (tier.rankEXPDesc && !tier.rankEXPDesc->empty()) {
        std::string text = *tier.rankEXPDesc;
        std::erase(text, '\n');
        return text;
    }
    return LocalizerUtility::L("Above_F", Utility::ToMoneyNum(RangeOf(tier, rankEXPs).minimum));
}

std::vector<const ResourceItem*> Tiers(bool visibleOnly) {
    std::vector<const ResourceItem*> tiers;
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.type == ResourceItem::Type::TIER && (item.visible || !visibleOnly)) tiers.push_back(&item);
    }
    return tiers;
}

float Progress(int rankEXP, std::span<const ResourceItem* const> tiers, std::span<const std::int32_t> rankEXPs) {
    const int l = rankEXP;
    int reached = 0;
    float share = 0;
    for (const ResourceItem* tier : tiers) {
        const ScoreRange range = RangeOf(*tier, rankEXPs);
        const int f = range.minimum;
        const int h = range.next;
        // The unranked tier (first level 0) is always reached.
        if ((f < 1 || l < f) && Level(tier->param1) != 0 && l < kAllReachedRankEXP) continue;
        // Each reached tier overwrites the share, so the last one reached decides it. From
        // kAllReachedRankEXP on it stays 0.
        if (l < kAllReachedRankEXP) {
            if (l < 100) {
                share = static_cast<float>(l) / 100.0f;
            } else {
                share = h > f ? static_cast<float>(l - f) / static_cast<float>(h - f) : 0.0f;
            }
        }
        ++reached;
    }
    if (tiers.empty()) return 0;
    const auto n = static_cast<float>(tiers.size());
    // With tier minimums 0, 100, 200 and 400, 250 points reach three tiers with a share of 50 /
    // 200 = 0.25, which gives 2 / 4 + 0.25 / 4 = 0.5625.
    return static_cast<float>(reached - 1) / n + share / n;
}

}  // namespace RankTiers
