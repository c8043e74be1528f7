/*
 * Fills the wave and boss banners, plays their sounds and closes both through one shared delayed
 * fade. The wave banner starts its fade in Initialize, while the boss banner starts it in OnStart
 * and so closes itself whether or not Initialize has run.
 */
#include "app/UtilitySceneGraph.h"
#include "data/ResourceUnit.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "popups/BannerSound.h"
#include "popups/Popup_SelectBoss.h"
#include "popups/Popup_SelectWave.h"
#include "ui/PopupParts.h"

namespace {

// Fades the popup's whole object out after `delay`, then closes it.
void FadeOutAndHide(UIPopup& popup, float delay, float duration) {
    engine::CanvasGroup& group = popup.Owner().AddComponent<engine::CanvasGroup>();
    group.SetAlpha(1);
    engine::Tweens::Get()
        .Fade(group, 0.0f, duration)
        .SetDelay(delay)
        .OnComplete([banner = engine::Handle<UIPopup>(&popup)] {
            // The popup may have been destroyed or closed by other means before the fade ends, so
            // both cases are tested before hiding.
            if (banner && !banner->IsHidden()) banner->Hide();
        });
}

}  // namespace

void Popup_SelectWave::Initialize(int wave) {
    PopupParts::SetText(txtWave, "WAVE " + std::to_string(wave));
    FadeOutAndHide(*this, kShownSeconds, kFadeSeconds);
    BannerSound::Play(BannerSound::BANNER_NEW_WAVE, 0);
}

void Popup_SelectWave::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtWave", txtWave);
}

void Popup_SelectBoss::Initialize(int unitID) {
    const ResourceUnit* unit = ResourceUnit::Get(unitID);
    if (engine::Image* icon = imgIcon.Get()) {
        const auto sprite = unit ? unit->sprite.Get() : nullptr;
        // An unknown unit or missing art clears whatever picture was there, so no other boss's
        // icon is left standing.
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    // An unknown unit stays silent.
    if (unit != nullptr) BannerSound::Play(BannerSound::BANNER_BOSS, unitID);
}

void Popup_SelectBoss::OnStart() {
    UIPopup::OnStart();
    FadeOutAndHide(*this, kShownSeconds, kFadeSeconds);
}

void Popup_SelectBoss::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgIcon", imgIcon);
}
