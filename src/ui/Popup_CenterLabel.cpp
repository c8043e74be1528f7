/*
 * Initialize places the label, then runs three animations side by side: the fade, the growth to
 * full size and the rise. When the fade-in is done OnUpdate takes over the upward motion, and the
 * second timed callback starts the fade-out through HideAnimated. The body moves inside the popup
 * while SetFade moves the popup itself, so the two motions add up.
 */
#include "ui/Popup_CenterLabel.h"

#include "engine/Fields.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "ui/TimedMessage.h"

namespace {

// The body starts at y -500 and the rise takes it to -440.
constexpr engine::Vec2 kStart{0, -500};
constexpr engine::Vec2 kRise{0, 60};
constexpr float kStartScale = 0.5f;
// Units per second while it stays.
constexpr float kDriftSpeed = 15;
constexpr float kFadeStepSeconds = 0.4f;
constexpr float kFadeStepLift = 30;

}  // namespace

void Popup_CenterLabel::OnCreate() {
    UIPopup::OnCreate();
    blockRaycasts = false;
}

void Popup_CenterLabel::OnStart() {
    // Not the base step: no refresh, no "Popup_Added".
    if (!canvasGroup) return;
    // The message must not take presses meant for the screen beneath it.
    canvasGroup->interactable = false;
    canvasGroup->blocksRaycasts = false;
}

void Popup_CenterLabel::Initialize(const std::string& message, engine::Color color) {
    if (text) {
        text->text = message;
        text->color = color;
    }
    engine::Tweens& tweens = engine::Tweens::Get();
    // Moves left from an earlier message are killed before the positions are reset, or they would
    // keep writing over the new start.
    if (contentsRT) tweens.Kill(*contentsRT);
    tweens.Kill(Owner());
    if (contentsRT) contentsRT->Transform().SetAnchoredPosition(kStart);
    // Undoes the lift that SetFade may have given the popup.
    Transform().SetLocalPosition({0, 0, 0});

    _faded = false;
    TimedMessage::FadeIn(
        *this, canvasGroup.Get(),
        [label = engine::Handle<Popup_CenterLabel>(this)] {
            if (label) label->_fadeInDone = true;
        },
        [label = engine::Handle<Popup_CenterLabel>(this)] {
            if (label) label->HideAnimated();
        });

    if (!contentsRT) return;
    engine::RectTransform& body = contentsRT->Transform();
    body.SetLocalScale({kStartScale, kStartScale, kStartScale});
    tweens.Scale(*contentsRT, {1, 1, 1}, TimedMessage::kFadeSeconds);
    tweens.To<engine::Vec2>(
        *contentsRT, [&body] { return body.AnchoredPosition(); },
        [&body](const engine::Vec2& position) { body.SetAnchoredPosition(position); }, body.AnchoredPosition() + kRise,
        TimedMessage::kFadeSeconds);
}

void Popup_CenterLabel::OnUpdate() {
    // The drift waits for the fade-in because the rise writes the same position until then.
    if (!_fadeInDone || !contentsRT) return;
    engine::RectTransform& body = contentsRT->Transform();
    body.SetAnchoredPosition(body.AnchoredPosition() + engine::Vec2{0, kDriftSpeed * engine::Time::DeltaTime()});
}

void Popup_CenterLabel::HideAnimated() {
    if (IsHidden() || IsDestroyed()) return;
    // From here SetFade does nothing, so it cannot start a second fade against the closing one.
    _faded = true;
    TimedMessage::FadeOut(*this, canvasGroup.Get());
}

void Popup_CenterLabel::SetFade(int step) {
    if (_faded) return;
    engine::Tweens& tweens = engine::Tweens::Get();
    // Step 1 fades to alpha 0.2 and step 2 to 0.
    if (canvasGroup) tweens.Fade(*canvasGroup, 0.4f - 0.2f * static_cast<float>(step), kFadeStepSeconds);
    engine::RectTransform& rect = Transform();
    tweens.To<engine::Vec3>(
        Owner(), [&rect] { return rect.LocalPosition(); },
        [&rect](const engine::Vec3& position) { rect.SetLocalPosition(position); },
        rect.LocalPosition() + engine::Vec3{0, kFadeStepLift, 0}, kFadeStepSeconds);
}

void Popup_CenterLabel::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("text", text);
    fields.Field("canvasGroup", canvasGroup);
    fields.Field("contentsRT", contentsRT);
}
