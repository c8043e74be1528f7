#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Pointer.h"
#include "engine/Tween.h"
#include "engine/widgets/ClickEvent.h"
#include "engine/widgets/Sprite.h"

// The push button of most screens and popups. It shrinks while pressed,
// counts a press as a tap only when the finger stayed within `threshhold`
// on both axes, runs its click event and then plays the click sound, looks
// dimmed while not interactable, and hands drags on to the scroll views
// around it so that a list of buttons still scrolls. Main thread only.
class AnimatedButton : public engine::Component,
                       public engine::PointerClickHandler,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler,
                       public engine::BeginDragHandler,
                       public engine::DragHandler,
                       public engine::EndDragHandler {
public:
    // The point the press scaling shrinks towards.
    enum class AnimateType : int { Center = 0, Vertical = 1, Horizontal = 2, None = 3 };

    using ButtonClickedEvent = engine::ClickEvent;

    // Press scaling and the faded look are on.
    bool transition = true;
    // The not-interactable look is a fade (with transition).
    bool isFade = true;
    AnimateType animateType = AnimateType::Center;
    // Swapped in when transition is off and a disabled sprite is set.
    engine::Sprite normalSprite;
    engine::Sprite disabledSprite;
    engine::Vec3 prevPointerPos;
    engine::Vec3 currentPointerPos;
    float threshhold = 30;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value) { VisualizeInteractable(value); }
    ButtonClickedEvent& onClick() { return m_onClick; }

    void OnPointerClick(const engine::PointerEvent& event) override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    // The click event, then the click sound, when the button is active and enabled.
    void Press();
    void InvokeOnClickAction() { m_onClick.Invoke(); }
    // Leaves `action` as the only runtime listener; with
    // `clearPersistentListener` the template's listeners are switched off too.
    void SetListener(std::function<void()> action, bool clearPersistentListener);
    void VisualizeInteractable(bool value);
    // Moves the pivot to the one of animateType without moving the button.
    void SetPivot();

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnDisable() override;

private:
    void ScaleTo(float scale);

    bool m_interactable = true;
    ButtonClickedEvent m_onClick;
    engine::Tween pressTween_;
    // Pressed and not released yet.
    bool shrunk_ = false;
};
