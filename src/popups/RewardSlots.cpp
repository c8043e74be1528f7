/*
 * Fills rows of reward slots and opens a reward's tooltip when its slot is tapped. Fill walks the
 * slots by name and hides those beyond the rewards; FillSlot gives the others their picture, count
 * and tap.
 */
#include "popups/RewardSlots.h"

#include <string>

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "engine/widgets/Button.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/ToolkitHost.h"

namespace RewardSlots {

namespace {

void FillSlot(engine::SceneObject& slot, const ResourceItem::AddItem& reward) {
    SetPicture(Utility::Get<engine::Image>(slot, "Icon"), ResourceItem::Get(reward.id));
    Utility::SetChildText(slot, "Count", reward.GetCountText());
    // Copies the two numbers instead of referring to the reward, which belongs to the caller's
    // span and may be gone by the time of the tap.
    const auto tap = [id = reward.id, count = reward.minCount] {
        toolkit::PlayClick();
        ShowTooltip(id, count);
    };
    // A slot may carry either kind of button; whichever is present gets the same tap.
    if (auto* button = slot.GetComponent<engine::Button>()) Utility::SetOnClick(*button, tap);
    if (auto* button = slot.GetComponent<AnimatedButton>()) Utility::SetOnClick(*button, tap);
}

}  // namespace

void SetPicture(engine::Image* image, const ResourceItem* definition) {
    if (image == nullptr) return;
    const auto sprite = definition != nullptr ? definition->sprite.Get() : nullptr;
    image->sprite = sprite ? *sprite : engine::Sprite{};
    // Set both ways, so an image switched off earlier comes back once it gets a picture.
    image->SetEnabled(image->sprite ? true : false);
}

void Fill(engine::SceneObject& row, std::span<const ResourceItem::AddItem> rewards, int slots) {
    for (int k = 0; k < slots; ++k) {
        engine::SceneObject* slot = Utility::Get(row, "RewardCell_" + std::to_string(k));
        if (slot == nullptr) continue;
        const bool shown = static_cast<std::size_t>(k) < rewards.size();
        slot->SetActive(shown);
        if (shown) FillSlot(*slot, rewards[static_cast<std::size_t>(k)]);
    }
}

void ShowTooltip(int dataID, int count) {
    TItem item;
    item.dataID = dataID;
    item.count = count;
    if (ToolkitHost* host = ToolkitHost::Get()) host->ShowItemTooltip(item, {});
}

}  // namespace RewardSlots
