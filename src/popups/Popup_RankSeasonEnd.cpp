/*
 * Fills the season-end popup in one pass from the server's message: the tier ID is looked up once
 * for picture, name and threshold, then the granted items go into the reward slots by index.
 */
#include "popups/Popup_RankSeasonEnd.h"

#include <string>

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "popups/RankTiers.h"
#include "popups/RewardSlots.h"
#include "ui/PopupParts.h"

void Popup_RankSeasonEnd::Initialize(const ShowSeasonEnd& l) {
    const ResourceItem* tier = ResourceItem::Get(l.tierID);
    RewardSlots::SetPicture(imgTier.Get(), tier);
    PopupParts::SetText(txtTier, tier != nullptr ? tier->name.value_or("") : "");
    // The tier's own threshold: the season's final points are not shown.
    PopupParts::SetText(txtRankEXP, tier != nullptr ? RankTiers::MinScoreText(*tier, RankTiers::RankEXPs()) : "");
    // The shorter of the two lists ends the loop: five items and three slots show the first three.
    // Slots past the last item are not touched here, so they keep the active state they already
    // had.
    for (std::size_t i = 0; i < l.items.size() && i < rewards.size(); ++i) {
        engine::SceneObject* slot = rewards[i].Get();
        if (slot == nullptr) continue;
        slot->SetActive(true);
        const TItem& reward = l.items[i];
        RewardSlots::SetPicture(Utility::Get<engine::Image>(*slot, "Icon"), ResourceItem::Get(reward.dataID));
        Utility::SetChildText(*slot, "Count", std::to_string(reward.count));
    }
}

void Popup_RankSeasonEnd::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgTier", imgTier);
    fields.Field("txtTier", txtTier);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("rewards", rewards);
}
