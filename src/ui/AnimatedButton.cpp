/*
 * Turns pointer events into a press animation and a tap. The press records where the finger landed
 * and shrinks the button, the release records where it left and grows it back, and the click that
 * follows compares the two points before it runs the listeners, so the three have to arrive in
 * that order. Drags are passed to the handlers on the ancestors. The interactable flag gates
 * presses and taps and also picks the dimmed or swapped look.
 */
#include "ui/AnimatedButton.h"

#include <cmath>
#include <numbers>

#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/widgets/Ancestors.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "ui/PopupHost.h"

namespace {

constexpr float kPressedScale = 0.9f;
constexpr float kScaleSeconds = 0.1f;
constexpr float kDisabledAlpha = 0.7f;
constexpr float kFadeSeconds = 0.2f;

// Horizontal pins the pivot to the middle of the edge at y 0 and Vertical to the middle of the
// edge at x 0, so the button shrinks towards that edge. None never gets here from a press, because
// OnPointerDown returns before SetPivot.
engine::Vec2 PivotOf(AnimatedButton::AnimateType type) {
    switch (type) {
        case AnimatedButton::AnimateType::Horizontal: return {0.5f, 0};
        case AnimatedButton::AnimateType::Vertical: return {0, 0.5f};
        default: return {0.5f, 0.5f};
    }
}

engine::Vec3 ScreenPoint(const engine::PointerEvent& event) { return {event.position.x, event.position.y, 0}; }

}  // namespace

void AnimatedButton::OnPointerDown(const engine::PointerEvent& event) {
    if (!m_interactable) return;
    // Recorded before the animation checks, since OnPointerClick needs the landing point even from
    // a button that does not animate.
    prevPointerPos = ScreenPoint(event);
    if (animateType == AnimateType::None) return;
    SetPivot();
    if (!transition) return;
    ScaleTo(kPressedScale);
    shrunk_ = true;
}

// Does not ask whether the button is interactable: one switched off between press and release
// still has to grow back.
void AnimatedButton::OnPointerUp(const engine::PointerEvent& event) {
    currentPointerPos = ScreenPoint(event);
    if (!transition) return;
    ScaleTo(1);
    shrunk_ = false;
}

// A tap's press and release can arrive in one frame: the two scalings would
// then run side by side and whichever stepped last would win, leaving the
// button shrunk. Only the newest one runs, and on the unscaled clock, so a
// paused game does not hold the button pressed either.
void AnimatedButton::ScaleTo(float scale) {
    pressTween_.Kill();
    pressTween_ = engine::Tweens::Get().Scale(Owner(), {scale, scale, scale}, kScaleSeconds).SetUnscaled();
}

// Hidden mid-press (its popup closed, its page switched), the release never
// reaches it: it comes back at its full size.
void AnimatedButton::OnDisable() {
    // The second test covers a button already released whose growth back to full size is still
    // running; killing that tween without setting the scale would leave it between 0.9 and 1.
    if (!shrunk_ && !pressTween_.IsAlive()) return;
    pressTween_.Kill();
    shrunk_ = false;
    Owner().Transform().SetLocalScale({1, 1, 1});
}

// Both comparisons are strict and each axis stands alone: with the default threshhold of 30, a
// finger that moved 30 across and 30 down still taps, while 31 on either axis does not.
void AnimatedButton::OnPointerClick(const engine::PointerEvent&) {
    if (!m_interactable) return;
    // The finger moved: a swipe, not a tap.
    if (std::abs(prevPointerPos.x - currentPointerPos.x) > threshhold ||
        std::abs(prevPointerPos.y - currentPointerPos.y) > threshhold) {
        return;
    }
    Press();
}

// Interactable is checked in OnPointerClick and not here, so a direct call is stopped only by an
// inactive or disabled button. Without a popup host the listeners still run, just without the
// sound.
void AnimatedButton::Press() {
    if (!IsActiveAndEnabled()) return;
    InvokeOnClickAction();
    if (PopupHost* host = PopupHost::Get()) host->PlayFX("click");
}

void AnimatedButton::SetListener(std::function<void()> action, bool clearPersistentListener) {
    if (clearPersistentListener) {
        // Persistent listeners are disabled one by one and stay in the list, so the count does not
        // change during the loop.
        for (std::size_t i = 0; i < m_onClick.PersistentListenerCount(); ++i) m_onClick.SetPersistentListenerEnabled(i, false);
    }
    m_onClick.SetListener(std::move(action));
}

void AnimatedButton::VisualizeInteractable(bool value) {
    m_interactable = value;
    // With transition on and isFade off, or with transition off and no disabled sprite, only the
    // flag changes and the look stays as it is.
    if (transition && isFade) {
        engine::CanvasGroup* group = Owner().GetComponent<engine::CanvasGroup>();
        if (!group) group = &Owner().AddComponent<engine::CanvasGroup>();
        engine::Tweens::Get().Fade(*group, value ? 1.0f : kDisabledAlpha, kFadeSeconds);
    } else if (!transition && disabledSprite) {
        if (engine::Image* image = Owner().GetComponent<engine::Image>()) image->sprite = value ? normalSprite : disabledSprite;
    }
}

void AnimatedButton::SetPivot() {
    if (!transition) return;
    engine::RectTransform& rect = Transform();
    const engine::Vec2 pivot = PivotOf(animateType);
    const engine::Vec2 size = rect.Size();
    const engine::Vec3 scale = rect.LocalScale();
    // Moving the pivot alone would shift the drawn button, so the position is moved by the same
    // distance, scaled and turned into the parent's axes. For an unrotated 200 by 100 button at
    // scale 1, going from the centre to {0.5, 0} gives a shift of {0, 50}, and the position drops
    // by 50 to where the new pivot lies. Once the pivot matches, the shift is zero, so repeated
    // presses do not make the button creep.
    const engine::Vec2 shift = (rect.Pivot() - pivot) * size * engine::Vec2{scale.x, scale.y};
    const float radians = rect.Rotation() * std::numbers::pi_v<float> / 180;
    const engine::Vec3 offset{shift.x * std::cos(radians) - shift.y * std::sin(radians),
                              shift.x * std::sin(radians) + shift.y * std::cos(radians), 0};
    const engine::Vec3 position = rect.LocalPosition();
    rect.SetPivot(pivot);
    rect.SetLocalPosition(position - offset);
}

void AnimatedButton::OnBeginDrag(const engine::PointerEvent& event) {
    engine::ForEachOnAncestors<engine::BeginDragHandler>(Owner(), [&](auto& handler) { handler.OnBeginDrag(event); });
}

void AnimatedButton::OnDrag(const engine::PointerEvent& event) {
    engine::ForEachOnAncestors<engine::DragHandler>(Owner(), [&](auto& handler) { handler.OnDrag(event); });
}

void AnimatedButton::OnEndDrag(const engine::PointerEvent& event) {
    engine::ForEachOnAncestors<engine::EndDragHandler>(Owner(), [&](auto& handler) { handler.OnEndDrag(event); });
}

void AnimatedButton::DescribeFields(engine::Fields& fields) {
    // The pointer positions and the shrunk flag are left out because they belong to a press in
    // progress.
    Component::DescribeFields(fields);
    fields.Field("interactable", m_interactable);
    fields.Field("transition", transition);
    fields.Field("isFade", isFade);
    fields.Field("animateType", animateType);
    fields.Field("normalSprite", normalSprite);
    fields.Field("disabledSprite", disabledSprite);
    fields.Field("threshhold", threshhold);
    m_onClick.Describe(fields, "onClick");
}
