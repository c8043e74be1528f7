/*
 * Lists the reward groups of the first map that has the requested mode. Initialize picks the map
 * and sizes the table, and FillRow turns one group into a row on demand. Both rely on map_, which
 * points into the resource manager's list and holds only while that list is not rebuilt.
 */
#include "popups/Popup_ModeRewardInfo.h"

#include <string>

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityRoutines.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceMap.h"
#include "engine/Fields.h"
#include "popups/RewardSlots.h"

namespace {

const ResourceMap* FirstMapOfMode(int mode) {
    for (const ResourceMap& map : ResourceManager::Get().maps) {
        if (map.mode == mode) return &map;
    }
    return nullptr;
}

}  // namespace

void Popup_ModeRewardInfo::Initialize(int mode) {
    map_ = FirstMapOfMode(mode);
    // Without a map the count is 0, so the table is set up with no rows.
    const int groups = map_ ? static_cast<int>(map_->addItemGroups.size()) : 0;
    if (UITableView* list = table.Get()) {
        list->Initialize(groups, [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
    // The rows are loaded again one frame later through Refresh.
    Utility::RunAfterFrame(this, [this] { Refresh(); }, 1);
}

void Popup_ModeRewardInfo::Refresh() {
    UIPopup::Refresh();
    if (UITableView* list = table.Get(); list && map_) list->ReloadData();
}

void Popup_ModeRewardInfo::FillRow(int index, engine::SceneObject& row) const {
    if (map_ == nullptr || index < 0 || index >= static_cast<int>(map_->addItemGroups.size())) return;
    const ResourceItem::AddItemGroup& group = map_->addItemGroups[index];
    // The wave shown is the group's id, not its position: a first group with id 10 reads "10".
    Utility::SetChildText(row, "Wave", std::to_string(group.id));
    RewardSlots::Fill(row, group.addItems, kRewardsPerRow);
}

void Popup_ModeRewardInfo::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
}
