/*
 * Fills the tier list when the popup starts: the template cell is switched off and cloned for each
 * tier, with RankTiers giving the definitions and RewardSlots setting the picture.
 */
#include "popups/Popup_Tiers.h"

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/widgets/Image.h"
#include "popups/RankTiers.h"
#include "popups/RewardSlots.h"

void Popup_Tiers::OnStart() {
    UIPopup::OnStart();
    engine::SceneObject* cell = cellTier.Get();
    if (IsHidden() || cell == nullptr) return;
    cell->SetActive(false);
    for (const ResourceItem* tier : RankTiers::Tiers(false)) {
        engine::SceneObject& clone = Utility::Clone(*cell, true);
        // Sent to the end each time, so the copies stand in definition order wherever the clone
        // was first put.
        clone.SetAsLastSibling();
        RewardSlots::SetPicture(clone.GetComponent<engine::Image>(), tier);
        Utility::SetChildText(clone, "Name", tier->name.value_or(""));
    }
}

void Popup_Tiers::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("cellTier", cellTier);
}
