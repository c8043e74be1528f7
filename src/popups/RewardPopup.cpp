/*
 * Keeps the rewards and the caller's close action, clones a cell for each reward and sees that the
 * action is used up once. Keep has to come before BuildCells, which reads the stored items. Close
 * hands the action to NewCardList, while Hide runs whatever action is still held; both take it out
 * of onClose_, so whichever comes first leaves nothing for the other.
 */
#include "popups/RewardPopup.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/UtilitySceneGraph.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "ui/Cell_Card.h"

void RewardPopup::Keep(std::vector<TItem> items, CloseCallback onClose) {
    items_ = std::move(items);
    onClose_ = std::move(onClose);
}

void RewardPopup::SetHeader(const std::string& text) {
    if (engine::Label* header = txtHeader.Get()) header->text = text;
}

void RewardPopup::OnOK() { Close(); }

// The back key used to skip the new-card sheets and the close action, which
// left a tutorial or a guide waiting on it for good.
void RewardPopup::OnCancel() { Close(); }

void RewardPopup::Close() {
    if (IsHidden()) return;
    // The exchange empties onClose_ before the base's confirm runs, so a Hide that follows from it
    // finds no action to run a second time.
    NewCardList::ShowNewItem(std::exchange(onClose_, {}));
    UIPopup::OnOK();
}

void RewardPopup::Hide() {
    if (IsHidden()) return;
    UIPopup::Hide();
    // The member is cleared before the call, so an action that comes back to this popup cannot set
    // itself off again.
    if (CloseCallback onClose = std::exchange(onClose_, {})) onClose();
}

void RewardPopup::BuildCells(const CellStyle& style) {
    cells_.clear();
    engine::SceneObject* prototype = cellTemplateNonCard.Get();
    if (prototype == nullptr) return;
    for (const TItem& item : items_) {
        engine::SceneObject& cell = Utility::Clone(*prototype, true);
        FillCell(cell, item, style);
        cells_.emplace_back(&cell);
    }
}

void RewardPopup::FillCell(engine::SceneObject& cell, const TItem& item, const CellStyle& style) const {
    const ResourceItem* definition = ResourceItem::Get(item.dataID);
    if (auto* card = Utility::Get<Cell_Card>(cell, "Cell_Card")) {
        CardCellOptions options;
        options.showCount = true;
        card->Refresh(&item, options);
    } else if (auto* icon = Utility::Get<engine::Image>(cell, "Icon")) {
        const auto sprite = definition ? definition->sprite.Get() : nullptr;
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    if (style.showName) {
        if (auto* name = Utility::Get<engine::Label>(cell, "Name")) {
            name->text = definition && definition->name ? *definition->name : std::string();
        }
    }
    if (auto* count = Utility::Get<engine::Label>(cell, "Count")) {
        count->text = std::to_string(item.count);
        if (style.hideEmptyCount) count->Owner().SetActive(item.count > 0);
    }
    FillGauge(cell, item);
}

void RewardPopup::FillGauge(engine::SceneObject& cell, const TItem& item) const {
    auto* gauge = Utility::Get<engine::Slider>(cell, "Panel_Count");
    if (gauge == nullptr) return;
    const MyPlayer* player = MyPlayer::Get();
    const TItem* owned = player ? player->GetItemByItemID(item.dataID) : nullptr;
    const int ownedCount = player ? player->CountItems(item.dataID) : 0;
    const ResourceItem* definition = ResourceItem::Get(item.dataID);
    // The need is read at the owned item's level, or at level 1 for an item the player does not
    // have yet; without a definition it is 0.
    const int needed = definition ? definition->outUpgradeCount.Get(owned ? owned->level : 1, 0) : 0;
    gauge->Owner().SetActive(true);
    // The floor of 1 avoids a division by zero: 3 owned of 10 needed gives 0.3, while 4 owned with
    // a need of 0 passes 4 to the slider.
    gauge->SetValue(static_cast<float>(ownedCount) / static_cast<float>(std::max(1, needed)));
    if (auto* fill = Utility::Get<engine::Image>(gauge->Owner(), "Fill")) {
        // Compares the whole counts and not the slider's value, so exactly 10 of 10 already takes
        // spriteGaugeOn, as does a need of 0.
        fill->sprite = ownedCount < needed ? spriteGaugeOff : spriteGaugeOn;
    }
}

void RewardPopup::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtHeader", txtHeader);
    fields.Field("cellTemplate", cellTemplate);
    fields.Field("cellTemplateNonCard", cellTemplateNonCard);
    fields.Field("spriteGaugeOn", spriteGaugeOn);
    fields.Field("spriteGaugeOff", spriteGaugeOff);
}
