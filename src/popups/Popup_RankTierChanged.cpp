#include "popups/Popup_RankTierChanged.h"

#include <string>
#include <utility>

#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityFormat.h"
#include "data/ResourceItem.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/PopupParts.h"

namespace {

// The new tier's picture fades in once the effect has played a while.
constexpr float kTierRevealDelay = 2;
constexpr float kTierRevealSeconds = 0.3f;

std::string TierName(int tierID) {
    const ResourceItem* tier = ResourceItem::Get(tierID);
    return tier && tier->name ? *tier->name : std::to_string(tierID);
}

void RevealTier(UIPopup& popup, int tierID) {
    auto* image = Utility::Get<engine::Image>(popup, "Tier");
    if (!image) return;
    const ResourceItem* tier = ResourceItem::Get(tierID);
    const auto sprite = tier ? tier->sprite.Get() : nullptr;
    image->sprite = sprite ? *sprite : engine::Sprite{};
    image->color = {1, 1, 1, 0};
    engine::Tweens::Get().Fade(*image, 1, kTierRevealSeconds).SetDelay(kTierRevealDelay);
}

void SetLabel(UIPopup& popup, std::string_view name, std::string text) {
    if (auto* label = Utility::Get<engine::Label>(popup, name)) label->text = std::move(text);
}

}  // namespace

void Popup_RankTierChanged::Initialize(const ShowRankTierChanged& l, Callback callback) {
    callback_ = std::move(callback);
    const bool rankUp = l.newTierID > l.oldTierID;
    SetLabel(*this, "OldTier", TierName(l.oldTierID));
    SetLabel(*this, "NewTier", TierName(l.newTierID));
    SetLabel(*this, "RankEXP", Utility::SFormat("{0:n0}", l.rankEXP));
    PopupParts::SetChildShown(Owner(), "RankUp", rankUp);
    PopupParts::SetChildShown(Owner(), "RankDown", !rankUp);
    RevealTier(*this, l.newTierID);
    PlayFX(rankUp ? "ui_rank_up" : "ui_rank_down");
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
    if (Callback callback = std::exchange(callback_, {})) callback();
}
