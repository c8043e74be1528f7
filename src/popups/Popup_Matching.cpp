/*
 * Shows the wait for a match. Initialize fills the title, picture and tip, then starts two things
 * that run on: the slider's way down to 0 and Dots, which keeps rewriting the title. OnCancel asks
 * CanCancel, which reads that same slider, so the animation is also the clock of the cancel
 * window.
 */
#include "popups/Popup_Matching.h"

#include <random>
#include <utility>

#include "data/LocalizerUtility.h"
#include "engine/Ease.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "state/RoomMode.h"
#include "ui/PopupParts.h"

void Popup_Matching::Initialize(int mode, std::function<void()> onCancel) {
    _onCancel = std::move(onCancel);
    const std::string title =
        LocalizerUtility::L("Popup_Matching_Title", LocalizerUtility::L("Mode_" + std::to_string(mode)));
    PopupParts::SetText(txtTitle, title);
    if (engine::Image* image = imgType.Get()) {
        if (RoomMode::isPVP(mode)) {
            image->sprite = spritePVP;
        } else if (RoomMode::isCooperative(mode)) {
            image->sprite = spriteCoop;
        } else if (RoomMode::isSingle(mode)) {
            image->sprite = spriteSingle;
        }
    }
    std::mt19937 random(std::random_device{}());
    const int tip = std::uniform_int_distribution<int>(1, 10)(random);
    PopupParts::SetText(txtTip, LocalizerUtility::L("Game_Tip_" + std::to_string(tip)));
    // The run is linear: from a start of 1 the slider passes 0.1 after 7.2 of the 8 seconds, and
    // CanCancel turns false there.
    if (engine::Slider* slider = cancelSlider.Get()) {
        engine::Tweens::Get()
            .To<float>(*slider, [slider] { return slider->Value(); }, [slider](const float& v) { slider->SetValue(v); },
                       0.0f, kCancelSeconds)
            .SetEase(engine::Ease::Linear);
    }
    // A second Initialize stops the earlier routine, or two would write different titles to one
    // label.
    if (dots_ != 0) StopRoutine(dots_);
    dots_ = StartRoutine(Dots(title));
}

// Steps through zero to three dots every half second, a round of 2 s. The title is taken by value
// because the routine outlives the call that starts it.
engine::Routine Popup_Matching::Dots(std::string title) {
    for (int i = 0;; ++i) {
        PopupParts::SetText(txtTitle, title + std::string(static_cast<std::size_t>(i % 4), '.'));
        co_await engine::WaitSeconds(0.5f);
    }
}

// Without a slider there is no time limit.
bool Popup_Matching::CanCancel() const {
    const engine::Slider* slider = cancelSlider.Get();
    return slider == nullptr || slider->Value() >= kLastCancelValue;
}

void Popup_Matching::OnCancel() {
    // The application can pause after the popup has closed; the hidden check keeps the callback
    // from running then.
    if (IsHidden() || !CanCancel()) return;
    if (_onCancel) _onCancel();
    UIPopup::OnCancel();
}

void Popup_Matching::OnApplicationPause(bool paused) {
    if (paused) OnCancel();
}

void Popup_Matching::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtTitle", txtTitle);
    fields.Field("txtTip", txtTip);
    fields.Field("imgType", imgType);
    fields.Field("cancelSlider", cancelSlider);
    fields.Field("spritePVP", spritePVP);
    fields.Field("spriteCoop", spriteCoop);
    fields.Field("spriteSingle", spriteSingle);
}
