/*
 * Prices items, maps a purse to its currency item and its refusal status, draws what a box holds,
 * and advances levels and season passes. Nothing here keeps state: the caller owns the generator,
 * and DrawContents hands it to Comes, CountOf and ChooseGroup. How many numbers each of them takes
 * decides what later lines receive, so reordering the draws changes what a given seed yields.
 */
#include "devworld/Economy.h"

#include "data/ItemIDs.h"
#include "net/schema/StatusCode.h"

#include <algorithm>

namespace devworld {

namespace {

// A chance in percent, as the data writes it; 100 and above always comes.
bool Comes(float percent, std::mt19937& draw) {
    // A certain line takes no number from the sequence.
    if (percent >= 100.0f) return true;
    // Works in hundredths of a percent: 12.5 passes for 0 to 1249 out of 10000, and zero or less
    // never passes.
    return static_cast<float>(draw() % 10000u) < percent * 100.0f;
}

std::int32_t CountOf(const ResourceItem::AddItem& line, std::mt19937& draw) {
    // Equal bounds leave the line's fixed count in force, and a maximum below the minimum gives
    // the minimum; neither case draws.
    if (line.maxCount <= line.minCount) return line.minCount == line.maxCount ? line.count : line.minCount;
    const auto span = static_cast<std::uint32_t>(line.maxCount - line.minCount + 1);
    // Both bounds can come up: 2 to 5 gives a span of 4, so 2 plus 0 to 3.
    return line.minCount + static_cast<std::int32_t>(draw() % span);
}

void Add(std::vector<TItem>& contents, const ResourceItem::AddItem& line, std::mt19937& draw) {
    const std::int32_t count = CountOf(line, draw);
    if (count <= 0) return;
    TItem item;
    item.dataID = line.id;
    item.count = count;
    item.level = 1;
    contents.push_back(std::move(item));
}

const ResourceItem::AddItemGroup* ChooseGroup(const std::vector<ResourceItem::AddItemGroup>& groups, std::mt19937& draw) {
    float total = 0;
    for (const ResourceItem::AddItemGroup& group : groups) total += std::max(group.percent, 0.0f);
    if (groups.empty() || total <= 0) return nullptr;
    // Shares are relative and need not add up to 100: with groups of 30 and 10, a draw of 7500
    // picks 30 of 40, which is past the first group and lands in the second.
    const float pick = static_cast<float>(draw() % 10000u) / 10000.0f * total;
    float reached = 0;
    for (const ResourceItem::AddItemGroup& group : groups) {
        reached += std::max(group.percent, 0.0f);
        if (pick < reached) return &group;
    }
    return &groups.back();
}

}  // namespace

Price PriceOf(const ResourceItem& item) {
    // A clan price of 0 still counts as a clan price, whereas rubies and coins need at least 1.
    if (item.clanPrice >= 0) return {Purse::ClanTokens, item.clanPrice};
    if (item.realPrice >= 0) return {};
    if (item.cashPrice >= 1) return {Purse::Rubies, item.cashPrice};
    if (item.price >= 1) return {Purse::Coins, item.price};
    return {};
}

std::int32_t ShortOf(Purse purse) {
    switch (purse) {
        case Purse::Coins: return StatusCode::NOT_ENOUGH_GAME_MONEY;
        case Purse::Rubies: return StatusCode::NOT_ENOUGH_CASH_MONEY;
        case Purse::ClanTokens: return StatusCode::NOT_ENOUGH_CLAN_MONEY;
        case Purse::Free: break;
    }
    return StatusCode::FAILED;
}

std::int32_t CurrencyOf(Purse purse) {
    switch (purse) {
        case Purse::Coins: return ItemIDs::COIN;
        case Purse::Rubies: return ItemIDs::RUBY;
        case Purse::ClanTokens: return ItemIDs::CLAN_TOKEN;
        case Purse::Free: break;
    }
    return 0;
}

std::vector<TItem> DrawContents(const ResourceItem& item, std::mt19937& draw) {
    std::vector<TItem> contents;
    for (const ResourceItem::AddItem& line : item.addItems) {
        if (Comes(line.percent, draw) && Comes(line.individualPercent, draw)) Add(contents, line, draw);
    }
    if (const ResourceItem::AddItemGroup* group = ChooseGroup(item.addItemGroups, draw)) {
        // Measured after the loose lines, so that only the group's own lines decide whether its
        // first line has to stand in.
        const std::size_t before = contents.size();
        for (const ResourceItem::AddItem& line : group->addItems) {
            if (line.required || (Comes(line.percent, draw) && Comes(line.individualPercent, draw))) Add(contents, line, draw);
        }
        if (contents.size() == before && !group->addItems.empty()) Add(contents, group->addItems.front(), draw);
    }
    return contents;
}

Level LevelOf(std::int32_t rankEXP, std::span<const std::int32_t> thresholds) {
    Level level{.level = 1, .exp = rankEXP, .maxEXP = 0};
    // With thresholds 0, 100, 300 and 150 points, 100 is met and 300 is not: level 2, next need
    // 300.
    for (std::size_t k = 1; k < thresholds.size() && thresholds[k] <= rankEXP; ++k) level.level = static_cast<std::int32_t>(k) + 1;
    const auto next = static_cast<std::size_t>(level.level);
    if (next < thresholds.size()) level.maxEXP = thresholds[next];
    else if (!thresholds.empty()) level.maxEXP = thresholds.back();
    return level;
}

void GainPassEXP(TItem& passItem, const ResourceItem& pass, std::int32_t gained) {
    passItem.level = std::max(passItem.level, 1);
    passItem.exp += std::max(gained, 0);
    // With needs of 100 and 200, level 1 with 50 gaining 300 holds 350, pays both and ends at
    // level 3 with 50. At the top level further experience just piles up.
    while (passItem.level < pass.maxLevel) {
        const auto need = static_cast<std::int32_t>(pass.param1.Get(passItem.level, 0));
        if (need <= 0 || passItem.exp < need) break;
        passItem.exp -= need;
        ++passItem.level;
    }
}

}  // namespace devworld
