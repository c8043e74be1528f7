#pragma once

#include <span>
#include <string_view>

#include "data/ResourceItem.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"

// The reward slots of the information popups' rows: children named
// "RewardCell_0", "RewardCell_1"... each with "Icon", "Count" and maybe a
// button on the slot, which shows the reward's tooltip. Main thread only.
namespace RewardSlots {

// The definition's picture, or none (the image then draws nothing) for no
// definition or one without a picture.
void SetPicture(engine::Image* image, const ResourceItem* definition);

// Slot k shows reward k, for k below `slots`; a slot without a reward is hidden.
void Fill(engine::SceneObject& row, std::span<const ResourceItem::AddItem> rewards, int slots);

// The tooltip of `count` of the item `dataID`, with no point to stand by.
void ShowTooltip(int dataID, int count);

}  // namespace RewardSlots
