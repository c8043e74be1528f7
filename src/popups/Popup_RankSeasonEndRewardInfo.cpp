/*
 * Turns the season's reward groups into table rows. OnStart takes the season and a copy of the
 * rank thresholds, starts the count-down and gives the table its row count and row filler; a frame
 * later Refresh reloads it. FillRow works from those stored members and the tier definitions, so
 * OnStart must have run before a row can show anything.
 */
#include "popups/Popup_RankSeasonEndRewardInfo.h"

#include <string>

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityCollections.h"
#include "app/core/UtilityRoutines.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/widgets/Image.h"
#include "popups/RankTiers.h"
#include "popups/RewardSlots.h"

namespace {

// For "  Gold " first is 2 and the last non-blank is at 5, so 5 - 2 + 1 = 4 characters are kept. A
// text of blanks alone returns early, since substr would throw on npos.
std::string Trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

void Popup_RankSeasonEndRewardInfo::OnStart() {
    UIPopup::OnStart();
    if (IsHidden()) return;
    season_ = ResourceManager::Get().resLastSeason();
    const std::span<const std::int32_t> rankEXPs = RankTiers::RankEXPs();
    rankEXPs_.assign(rankEXPs.begin(), rankEXPs.end());
    if (TextTimeLeft* until = txtUntilAt.Get()) {
        until->formatKey = "Popup_RankRewardInfo_SeasonEnds_F";
        until->Invalidate();
        until->SetTargetTimeAt(RankTiers::SeasonEnd());
    }
    const int rows = season_ != nullptr ? static_cast<int>(season_->addItemGroups.size()) : 0;
    if (UITableView* list = table.Get()) {
        list->Initialize(rows, [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
    Utility::RunAfterFrame(this, [this] { Refresh(); }, 1);
}

void Popup_RankSeasonEndRewardInfo::Refresh() {
    UIPopup::Refresh();
    // season_ is null until OnStart has run, and stays so when there is no season; nothing is
    // reloaded then.
    if (UITableView* list = table.Get(); list != nullptr && season_ != nullptr) list->ReloadData();
}

void Popup_RankSeasonEndRewardInfo::FillRow(int index, engine::SceneObject& row) const {
    if (season_ == nullptr || index < 0 || index >= static_cast<int>(season_->addItemGroups.size())) return;
    const ResourceItem* tier = ResourceItem::Get(kFirstTierID + index);
    RewardSlots::SetPicture(Utility::Get<engine::Image>(row, "bg_goal"), tier);
    Utility::SetChildText(row, "Name", tier != nullptr ? Trimmed(tier->name.value_or("")) : "");
    std::string minScore;
    if (tier != nullptr && tier->rankEXPDesc && !tier->rankEXPDesc->empty()) {
        minScore = *tier->rankEXPDesc;
    } else {
        // The value counts from 1 and the vector from 0: 3 reads rankEXPs_[2]. Without a tier it
        // is 0, so index -1 is asked for, with 0 as the fallback.
        const int first = tier != nullptr ? static_cast<int>(tier->param1.Get(1, 0)) : 0;
        minScore = LocalizerUtility::L("Above_F", std::to_string(Utility::GetSafe(rankEXPs_, first - 1, 0)));
    }
    Utility::SetChildText(row, "MinScore", minScore);
    RewardSlots::Fill(row, season_->addItemGroups[static_cast<std::size_t>(index)].addItems, kRewardsPerRow);
}

void Popup_RankSeasonEndRewardInfo::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("txtUntilAt", txtUntilAt);
}
