/*
 * Initialize compares the two tier IDs to choose effect and sound, writes the texts, and hands the
 * new tier to RevealTier for the delayed fade and the old one to PlayOn for the effect's
 * materials. OK and cancel both pass through RunCallback before the base class handles them.
 */
#include "popups/Popup_RankTierChanged.h"

#include <string>
#include <utility>

#include "app/core/UtilityFormat.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/Material.h"
#include "popups/RewardSlots.h"
#include "ui/PopupParts.h"

void Popup_RankTierChanged::Initialize(const ShowRankTierChanged& l, Callback callback) {
    _callback = std::move(callback);
    const ResourceItem* oldTier = ResourceItem::Get(l.oldTierID);
    const ResourceItem* newTier = ResourceItem::Get(l.newTierID);
    // The order of the IDs decides: 20003 to 20004 is a rise, 20004 to 20003 a fall, and equal IDs
    // count as a fall.
    const bool rankUp = l.oldTierID < l.newTierID;
    PopupParts::SetShown(fxRankUp, rankUp);
    PopupParts::SetShown(fxRankDown, !rankUp);
    PlayFX(rankUp ? "ui_rank_up" : "ui_rank_down");
    PopupParts::SetText(txtTierName, newTier != nullptr ? newTier->name.value_or("") : "");
    PopupParts::SetText(txtRankEXP, Utility::ToMoneyNum(l.rankEXP));
    RevealTier(newTier);
    PlayOn(oldTier);
}

void Popup_RankTierChanged::RevealTier(const ResourceItem* tier) {
    engine::Image* image = imgTier.Get();
    if (image == nullptr) return;
    RewardSlots::SetPicture(image, tier);
    // Alpha starts at 0 so the new picture stays unseen through the delay; it is opaque 2 + 0.3 =
    // 2.3 seconds after this call.
    image->color = {1, 1, 1, 0};
    engine::Tweens::Get().Fade(*image, 1, kTierRevealSeconds).SetDelay(kTierRevealDelay);
}

void Popup_RankTierChanged::PlayOn(const ResourceItem* oldTier) {
    const auto sprite = oldTier != nullptr ? oldTier->sprite.Get() : nullptr;
    // Without an old tier or its picture, an empty sprite still replaces the texture the materials
    // held.
    const engine::Sprite picture = sprite ? *sprite : engine::Sprite{};
    for (const engine::Handle<engine::Graphic>& effect : materials) {
        if (engine::Graphic* graphic = effect.Get()) {
            graphic->material.SetTexture("_MainTex", picture);
            graphic->material.SetTexture("_FinalMask", picture);
        }
    }
}

void Popup_RankTierChanged::OnOK() {
    RunCallback();
    UIPopup::OnOK();
}

void Popup_RankTierChanged::OnCancel() {
    RunCallback();
    UIPopup::OnCancel();
}

void Popup_RankTierChanged::RunCallback() {
    // The member is emptied before the call, so a callback that leads back into OK or cancel does
    // not run twice.
    if (Callback callback = std::exchange(_callback, {})) callback();
}

void Popup_RankTierChanged::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("fxRankUp", fxRankUp);
    fields.Field("fxRankDown", fxRankDown);
    fields.Field("imgTier", imgTier);
    fields.Field("txtTierName", txtTierName);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("materials", materials);
}
