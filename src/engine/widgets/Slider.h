#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"
#include "engine/Tween.h"

namespace engine {

class Fields;

// A value between a minimum and a maximum, shown by a fill rectangle that
// stretches from the start edge and a handle that sits at the value; a
// press or a drag on the slider moves the value to the pointer while it is
// interactable. The value always lies within the range and, with whole
// numbers, is rounded to the nearest integer; onValueChanged is raised once
// for every change of the value, never when it stays the same. Main thread
// only.
class Slider : public Component, public PointerDownHandler, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Stretched along the slider's axis up to the value (anchors 0..value).
    Handle<SceneObject> fillRect;
    // Anchored at the value.
    Handle<SceneObject> handleRect;
    Direction direction = Direction::LeftToRight;
    bool interactable = true;

    Signal<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at the minimum, 1 at the maximum.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    bool WholeNumbers() const { return wholeNumbers_; }
    // Each keeps the value within the new range (and rounded).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    void SetWholeNumbers(bool whole);

    bool IsInteractable() const;
    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;

protected:
    void OnEnable() override { UpdateVisuals(); }

private:
    float Clamp(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void MoveTo(const PointerEvent& event);
    int Axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

// Moves the slider's value to `value` (through SetValue, so each step is
// reported), bound to the slider.
Tween TweenValue(Slider& slider, float value, float duration);

}  // namespace engine
