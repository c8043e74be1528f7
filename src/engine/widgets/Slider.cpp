/*
 * Keeps a value within its range and shows it through the anchors of the fill and the handle.
 * Setters and pointer input end in Set, which clamps, stores, redraws and then reports, so
 * handlers find the visuals up to date. The pointer's place becomes a share of the area's length,
 * and reversed directions mirror that share both when reading the pointer and when drawing.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/RectTransform.h"
#include "engine/widgets/CanvasGroup.h"

namespace engine {

float Slider::Clamp(float value) const {
    // A range set the wrong way round still holds the value between its ends.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    value = std::clamp(value, low, high);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    const float clamped = Clamp(value);
    if (clamped == value_) {
        // The same value can still need drawing: with the value 5, raising the maximum from 10 to
        // 20 moves the handle from 0.5 to 0.25 and raises nothing.
        UpdateVisuals();
        return;
    }
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Raise(value_);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    // Also works with the ends swapped: from 10 to 0, the value 2.5 gives -7.5 / -10, which is
    // 0.75.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetMinValue(float value) {
    minValue_ = value;
    Set(value_, true);
}

void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    // Right to left, a normalised value of 0.25 puts the handle at 0.75 and the fill from 0.75 to
    // 1. Anchors on the other axis are kept.
    const float at = Reversed() ? 1 - NormalizedValue() : NormalizedValue();
    if (fillRect) {
        RectTransform& fill = fillRect->Transform();
        Vec2 min = fill.AnchorMin(), max = fill.AnchorMax();
        (axis == 0 ? min.x : min.y) = Reversed() ? at : 0;
        (axis == 0 ? max.x : max.y) = Reversed() ? 1 : at;
        fill.SetAnchors(min, max);
    }
    if (handleRect) {
        RectTransform& handle = handleRect->Transform();
        Vec2 min = handle.AnchorMin(), max = handle.AnchorMax();
        (axis == 0 ? min.x : min.y) = at;
        (axis == 0 ? max.x : max.y) = at;
        handle.SetAnchors(min, max);
    }
}

bool Slider::IsInteractable() const { return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner()); }

void Slider::MoveTo(const PointerEvent& event) {
    if (!IsInteractable()) return;
    // The fill's parent is the area the value spans, else the slider itself.
    const SceneObject* area = fillRect && fillRect->Parent() ? fillRect->Parent() : &Owner();
    const RectTransform& rect = area->Transform();
    const Vec2 local = rect.LocalToWorld().Inverse().Apply(event.position);
    const Rect bounds = rect.LocalRect();
    const int axis = Axis();
    const float extent = axis == 0 ? bounds.size.x : bounds.size.y;
    // An area without length has no share to compute.
    if (extent <= 0) return;
    // A pointer 50 into an area of 200 gives 0.25, or 0.75 when reversed. Outside the area the
    // share leaves 0..1 and SetNormalizedValue clamps it.
    const float share = ((axis == 0 ? local.x - bounds.min.x : local.y - bounds.min.y)) / extent;
    SetNormalizedValue(Reversed() ? 1 - share : share);
}

void Slider::OnPointerDown(const PointerEvent& event) { MoveTo(event); }

void Slider::OnDrag(const PointerEvent& event) { MoveTo(event); }

// Fields work on the members directly and not through Set, so the value is clamped after the whole
// range is known, and no change is raised.
void Slider::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("fillRect", fillRect);
    fields.Field("handleRect", handleRect);
    fields.Field("direction", direction);
    fields.Field("interactable", interactable);
    fields.Field("minValue", minValue_);
    fields.Field("maxValue", maxValue_);
    fields.Field("wholeNumbers", wholeNumbers_);
    fields.Field("value", value_);
    // A template's value obeys its range like any other.
    value_ = Clamp(value_);
    UpdateVisuals();
}

// Both functions hold a reference to the slider, so it must outlive their use. With whole numbers
// each step is rounded, and a change is raised just when the integer differs.
Tween TweenValue(Slider& slider, float value, float duration) {
    return Tweens::Get().To<float>(
        slider, [&slider] { return slider.Value(); }, [&slider](const float& now) { slider.SetValue(now); }, value,
        duration);
}

}  // namespace engine
