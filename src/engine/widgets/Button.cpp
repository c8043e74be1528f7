/*
 * Turns taps into onClick and, with the tint on, colours a graphic by the button's state. Enter
 * and exit events record which pointers are over the button, and each update asks Input which of
 * them are held to work out the presses. ApplyTint then moves the tint towards the current state's
 * colour and writes the graphic's own colour times that tint. The own colour, the last colour
 * written and the tinted graphic are remembered together, so that RestoreGraphic can undo the
 * tint.
 */
#include "engine/widgets/Button.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Graphic.h"

namespace engine {

namespace {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Each channel another writer changed since the tint was applied is taken
// as the graphic's own; the others keep the own colour remembered.
Color Adopt(Color own, Color applied, Color now) {
    // With own red 1 and applied red 0.5, a red that still reads 0.5 keeps 1 as the own value,
    // while 0.8 becomes the new own value. The comparison is exact, so a write equal to the
    // applied value goes unnoticed.
    return {now.r == applied.r ? own.r : now.r, now.g == applied.g ? own.g : now.g,
            now.b == applied.b ? own.b : now.b, now.a == applied.a ? own.a : now.a};
}

// Each channel moves by at most the step and stops at its goal: from 1 to 0.78 with step 0.16 it
// goes to 0.84, then 0.78.
Color MoveTowards(Color from, Color to, float step) {
    const auto move = [step](float a, float b) { return a < b ? std::min(a + step, b) : std::max(a - step, b); };
    return {move(from.r, to.r), move(from.g, to.g), move(from.b, to.b), move(from.a, to.a)};
}

}  // namespace

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner());
}

Button::State Button::CurrentState() const {
    // The order sets the priority: disabled hides a press, and a press hides the highlight.
    if (!IsInteractable()) return State::Disabled;
    if (!pressing_.empty()) return State::Pressed;
    if (!over_.empty()) return State::Highlighted;
    return State::Normal;
}

void Button::SetTransition(Transition value) {
    if (transition == value) return;
    transition = value;
    // ApplyTint(0) claims the graphic now, not at the next update. A graphic not tinted before
    // takes the state's colour in full, without a fade.
    if (transition == Transition::None) RestoreGraphic();
    else ApplyTint(0);
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerEnter(const PointerEvent& event) {
    over_.insert(event.pointer);
    // A pointer dragged in while held did not go down over the button.
    if (Input::Get().IsHeld(event.pointer)) heldOnEntry_.insert(event.pointer);
}

// Leaving ends the press even while the pointer is held. If it comes back still held,
// OnPointerEnter marks it, so it does not press again.
void Button::OnPointerExit(const PointerEvent& event) {
    over_.erase(event.pointer);
    pressing_.erase(event.pointer);
    heldOnEntry_.erase(event.pointer);
}

// A pointer that entered free and is now held must have gone down over the button, so it presses.
// One that entered held is passed over until it is let go once; that clears its mark, and its next
// press counts.
void Button::FollowPointers() {
    const Input& input = Input::Get();
    for (const int pointer : over_) {
        const bool held = input.IsHeld(pointer);
        if (!held) {
            pressing_.erase(pointer);
            heldOnEntry_.erase(pointer);
        } else if (!heldOnEntry_.contains(pointer)) {
            pressing_.insert(pointer);
        }
    }
}

void Button::OnUpdate() {
    if (transition != Transition::ColorTint) return;
    FollowPointers();
    ApplyTint(Time::UnscaledDeltaTime());
}

void Button::OnDisable() {
    over_.clear();
    pressing_.clear();
    heldOnEntry_.clear();
    // A switched-off button shows no state of its own any longer.
    RestoreGraphic();
}

// Looked up on each call, so ApplyTint notices a target that was replaced while the button runs.
Graphic* Button::Target() const {
    if (Graphic* set = targetGraphic.Get()) return set;
    return Owner().GetComponent<Graphic>();
}

Color Button::StateColor(State state) const {
    switch (state) {
        case State::Highlighted: return colors.highlightedColor;
        case State::Pressed: return colors.pressedColor;
        case State::Disabled: return colors.disabledColor;
        case State::Normal: break;
    }
    return colors.normalColor;
}

void Button::ApplyTint(float deltaTime) {
    Graphic* graphic = Target();
    if (graphic == nullptr) return;
    const Color wanted = StateColor(CurrentState());
    if (tinted_.Get() != graphic) {
        // A new target: its colour now is its own, and the tint starts there.
        RestoreGraphic();
        tinted_ = Handle<Graphic>(graphic);
        ownColor_ = graphic->color;
        tint_ = wanted;
    } else {
        // Done before the new colour is written, or a colour someone set since the last update
        // would be lost.
        ownColor_ = Adopt(ownColor_, applied_, graphic->color);
        const bool instant = colors.fadeDuration <= 0;
        // The step is the share of the fade that has passed: 0.02 s of a 0.1 s fade gives 0.2, so
        // a channel going from 1 to 0.78 arrives on the second update. A duration of zero would
        // divide by zero and jumps instead.
        tint_ = instant ? wanted : MoveTowards(tint_, wanted, deltaTime / colors.fadeDuration);
    }
    // Built from the own colour, not the shown one; otherwise a tint of 0.78 would compound to
    // 0.61 on the next update.
    applied_ = Multiply(ownColor_, tint_);
    graphic->color = applied_;
}

void Button::RestoreGraphic() {
    Graphic* graphic = tinted_.Get();
    // Cleared before the null check, so a second call changes nothing.
    tinted_ = Handle<Graphic>();
    if (graphic == nullptr) return;
    graphic->color = Adopt(ownColor_, applied_, graphic->color);
}

void Button::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("interactable", interactable);
    onClick.Describe(fields, "onClick");
    fields.Field("transition", transition);
    fields.Field("normalColor", colors.normalColor);
    fields.Field("highlightedColor", colors.highlightedColor);
    fields.Field("pressedColor", colors.pressedColor);
    fields.Field("disabledColor", colors.disabledColor);
    fields.Field("fadeDuration", colors.fadeDuration);
    fields.Field("targetGraphic", targetGraphic);
}

}  // namespace engine
