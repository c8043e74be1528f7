#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"

namespace engine {

class Fields;

// A scroll view: dragging moves the content inside the viewport along the
// allowed axes. Released, the content glides on with inertia and, with the
// elastic movement, springs back when it was pulled past its edges. Every
// frame in which the content moved raises onValueChanged with the
// normalised position, once, late in the frame. Main thread only.
class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType {
        Unrestricted,
        // Pulled past its edges it gives way less and less, and springs back.
        Elastic,
        // Never leaves its bounds.
        Clamped,
    };

    // The moving rectangle, a child of the viewport.
    Handle<SceneObject> content;
    // The visible window; the scroll view's own object when not set.
    Handle<SceneObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the spring takes to bring the content back.
    float elasticity = 0.1f;
    bool inertia = true;
    // The share of its speed a gliding content keeps after one second.
    float decelerationRate = 0.135f;
    // How far one step of the mouse wheel moves the content, in the view's units.
    float scrollSensitivity = 60;

    Signal<Vec2> onValueChanged;

    // 0 at the left and bottom edges of the content, 1 at the right and top.
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    Vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    // A press stops the gliding content under the finger.
    void OnInitializePotentialDrag(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    // The wheel moves the content along its one axis (a sideways list takes
    // the wheel's up and down), and never past its edges.
    void OnScroll(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;

protected:
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    struct Bounds {
        Vec2 min;
        Vec2 max;
        Vec2 Size() const { return max - min; }
    };

    RectTransform* Content() const;
    const RectTransform& View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content, moved by `delta`, would have to go back to lie
    // within its bounds.
    Vec2 CalculateOffset(Vec2 delta) const;
    Vec2 ViewPoint(Vec2 screen) const;
    void SetContentPosition(Vec2 position);
    void Glide(float deltaTime);

    Vec2 velocity_;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 reportedPosition_;
    Vec2 previousPosition_;
    bool dragging_ = false;
};

}  // namespace engine
