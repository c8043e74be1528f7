/*
 * Settles the last ended rank season for one player, once. The tier is worked out from a record
 * read beforehand. The mark and rewards then go into the store in a single Update, whose callback
 * also fills the message and reports through `telling` whether this call was the one that told.
 */
#include "devworld/SeasonEnd.h"

#include <nlohmann/json.hpp>

namespace devworld {

namespace {

constexpr std::int32_t kUnrankedTier = 20000;
constexpr const char* kToldKey = "seasonEndTold";

// Takes the first match in list order, so the groups need rising param1. With bounds 3, 6 and 10,
// level 4 gets the second group and level 12 the last; null only when the season has no groups.
const ResourceItem::AddItemGroup* GroupOf(const ResourceItem& season, std::int32_t rankLevel) {
    for (const ResourceItem::AddItemGroup& group : season.addItemGroups) {
        if (group.param1 >= rankLevel) return &group;
    }
    return season.addItemGroups.empty() ? nullptr : &season.addItemGroups.back();
}

bool Told(const nlohmann::json& record, std::int32_t seasonID) {
    const auto told = record.find(kToldKey);
    return told != record.end() && told->is_number_integer() && told->get<std::int64_t>() == seasonID;
}

}  // namespace

std::optional<SeasonEndNews> TellSeasonEnd(PlayerStore& store, const std::string& snsID,
                                           const devmatch::ItemCatalogue& items,
                                           std::chrono::system_clock::time_point now) {
    const ResourceItem* season = items.EndedSeason(now);
    const std::optional<TPlayer> before = season != nullptr ? store.Player(snsID) : std::nullopt;
    // `before` is also empty when no season ended, so `season` is not null past this point.
    if (!before || !before->public_) return std::nullopt;
    const std::int32_t rankEXP = before->public_->rankEXP;
    const ResourceItem::AddItemGroup* group = rankEXP > 0 ? GroupOf(*season, before->public_->level) : nullptr;
    ShowSeasonEnd message;
    message.tierID = group != nullptr ? kUnrankedTier + group->id : kUnrankedTier;
    message.rankEXP = rankEXP;
    bool telling = false;
    std::optional<TPlayer> after = store.Update(snsID, [&](nlohmann::json& record) {
        // Checked inside the change, beside the mark, so a repeated call adds no rewards.
        if (Told(record, season->id)) return;
        telling = true;
        record[kToldKey] = season->id;
        if (group == nullptr) return;
        for (const ResourceItem::AddItem& reward : group->addItems) {
            PlayerStore::AddTo(record, reward.id, reward.count);
            TItem granted;
            granted.dataID = reward.id;
            granted.count = reward.count;
            message.items.push_back(std::move(granted));
        }
    });
    if (!telling || !after) return std::nullopt;
    return SeasonEndNews{std::move(message), std::move(*after)};
}

}  // namespace devworld
