#include "popups/Popup_ModeRewardInfo.h"

#include <string>

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityRoutines.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceMap.h"
#include "engine/Fields.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/ToolkitHost.h"

namespace {

const ResourceMap* FirstMapOfMode(int mode) {
    for (const ResourceMap& map : ResourceManager::Get().maps) {
        if (map.mode == mode) return &map;
    }
    return nullptr;
}

void ShowTooltip(int dataID, int count) {
    TItem item;
    item.dataID = dataID;
    item.count = count;
    if (ToolkitHost* host = ToolkitHost::Get()) host->ShowItemTooltip(item, {});
}

}  // namespace

void Popup_ModeRewardInfo::Initialize(int mode) {
    map_ = FirstMapOfMode(mode);
    const int groups = map_ ? static_cast<int>(map_->addItemGroups.size()) : 0;
    if (UITableView* list = table.Get()) {
        list->Initialize(groups, [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
    Utility::RunAfterFrame(this, [this] { Refresh(); }, 1);
}

void Popup_ModeRewardInfo::Refresh() {
    UIPopup::Refresh();
    if (UITableView* list = table.Get(); list && map_) list->ReloadData();
}

void Popup_ModeRewardInfo::FillRow(int index, engine::SceneObject& row) const {
    if (map_ == nullptr || index < 0 || index >= static_cast<int>(map_->addItemGroups.size())) return;
    const ResourceItem::AddItemGroup& group = map_->addItemGroups[index];
    Utility::SetChildText(row, "Wave", std::to_string(group.id));
    for (int j = 0; j < kRewardsPerRow; ++j) {
        engine::SceneObject* cell = Utility::Get(row, "RewardCell_" + std::to_string(j));
        if (cell == nullptr) continue;
        const bool has = j < static_cast<int>(group.addItems.size());
        cell->SetActive(has);
        if (!has) continue;
        const ResourceItem::AddItem& reward = group.addItems[j];
        const ResourceItem* definition = ResourceItem::Get(reward.id);
        if (auto* icon = Utility::Get<engine::Image>(*cell, "Icon")) {
            const auto sprite = definition ? definition->sprite.Get() : nullptr;
            icon->sprite = sprite ? *sprite : engine::Sprite{};
        }
        Utility::SetChildText(*cell, "Count", reward.GetCountText());
        if (auto* button = cell->GetComponent<engine::Button>()) {
            Utility::SetOnClick(*button, [id = reward.id, count = reward.minCount] {
                toolkit::PlayClick();
                ShowTooltip(id, count);
            });
        }
    }
}

void Popup_ModeRewardInfo::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
}
