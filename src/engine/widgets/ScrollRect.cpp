/*
 * Turns drags, wheel steps and per-frame gliding into moves of the content's anchored position.
 * Content and view are compared in the view's local space: ContentBounds measures the content
 * there, CalculateOffset tells how far it must go back, and the drag, the wheel and the glide
 * correct their moves with it. While dragging_ is set the drag places the content and Glide just
 * measures its velocity; after the release Glide uses that velocity to coast or spring back.
 * OnLateUpdate glides before it compares positions, so a frame's moves are reported together.
 */
#include "engine/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Fields.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Axis 0 is x and 1 is y, so one loop can serve both; this overload returns a reference to assign
// through.
float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a content pulled `overStretch` past its edge actually moves: less
// and less the further it is pulled.
float RubberDelta(float overStretch, float viewSize) {
    const float sign = overStretch < 0 ? -1.0f : 1.0f;
    // The result nears viewSize but stays below it. With a view of 400, a pull of 200 gives (1 - 1
    // / 1.275) * 400, about 86.
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring towards `target` that arrives in about
// `smoothTime` seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) and stays between 0 and 1 however long the frame, so a slow frame
    // cannot make the spring blow up.
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * deltaTime;
    speed = (speed - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        // The result equals the target here, so the speed becomes 0. The division needs a
        // deltaTime above 0, which OnLateUpdate checks before it calls Glide.
        speed = (result - target) / deltaTime;
    }
    return result;
}

}  // namespace

RectTransform* ScrollRect::Content() const { return content ? &content->Transform() : nullptr; }

const RectTransform& ScrollRect::View() const { return viewport ? viewport->Transform() : Transform(); }

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const Rect rect = View().LocalRect();
    return {rect.min, rect.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* rect = Content();
    if (!rect) return {};
    const Affine2 toView = View().LocalToWorld().Inverse();
    // Starts inside out so that the first corner sets both ends. Going through the corners also
    // covers a content rotated against the view.
    Bounds bounds{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                  {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    for (const Vec2 corner : rect->WorldCorners()) {
        const Vec2 p = toView.Apply(corner);
        bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)};
        bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
    }
    // A content smaller than the view counts as filling it, grown away from
    // its pivot, so that a short list stays at its start.
    const Bounds view = ViewBounds();
    const Vec2 pivot = rect->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = Axis(view.Size(), axis) - Axis(bounds.Size(), axis);
        if (excess <= 0) continue;
        // The pivot divides the missing length between the two ends: a content 300 high in a view
        // of 400 with pivot y 1 grows 100 downwards and keeps its top.
        const float shift = excess * Axis(pivot, axis);
        Axis(bounds.min, axis) -= shift;
        Axis(bounds.max, axis) += excess - shift;
    }
    return bounds;
}

// A content spanning -100..500 over a view of 0..400, moved by 150, would start at 50 and gets the
// offset -50. ContentBounds is at least as large as the view, so one edge at most can lie inside
// it. Gaps up to 0.001 count as rounding, and a disabled axis gets 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted || !Content()) return offset;
    const Bounds view = ViewBounds();
    Bounds bounds = ContentBounds();
    const bool enabled[] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) continue;
        const float min = Axis(bounds.min, axis) + Axis(delta, axis);
        const float max = Axis(bounds.max, axis) + Axis(delta, axis);
        if (Axis(view.min, axis) - min < -0.001f) {
            Axis(offset, axis) = Axis(view.min, axis) - min;
        } else if (Axis(view.max, axis) - max > 0.001f) {
            Axis(offset, axis) = Axis(view.max, axis) - max;
        }
    }
    return offset;
}

Vec2 ScrollRect::NormalizedPosition() const {
    const Bounds view = ViewBounds();
    const Bounds bounds = ContentBounds();
    Vec2 position;
    for (int axis = 0; axis < 2; ++axis) {
        // A content spanning -150..450 over a view of 0..400 hides 200 and has 150 of it before
        // the view: 0.75. The result is not clamped, so a content pulled past an edge gives less
        // than 0 or more than 1.
        const float hidden = Axis(bounds.Size(), axis) - Axis(view.Size(), axis);
        Axis(position, axis) = hidden <= 0 ? (Axis(view.min, axis) > Axis(bounds.min, axis) ? 1.0f : 0.0f)
                                           : (Axis(view.min, axis) - Axis(bounds.min, axis)) / hidden;
    }
    return position;
}

void ScrollRect::SetNormalizedPosition(Vec2 normalized) {
    RectTransform* rect = Content();
    if (!rect) return;
    const Bounds view = ViewBounds();
    const Bounds bounds = ContentBounds();
    Vec2 position = rect->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Axis(bounds.Size(), axis) - Axis(view.Size(), axis);
        // Position 0.25 with 200 hidden puts the content's start 50 before the view's. Both axes
        // are written, even one that dragging may not move.
        const float wantedMin = Axis(view.min, axis) - Axis(normalized, axis) * hidden;
        Axis(position, axis) += wantedMin - Axis(bounds.min, axis);
    }
    rect->SetAnchoredPosition(position);
    // Otherwise Glide would carry the content on from the place just set.
    velocity_ = {};
}

Vec2 ScrollRect::ViewPoint(Vec2 screen) const { return View().LocalToWorld().Inverse().Apply(screen); }

void ScrollRect::OnInitializePotentialDrag(const PointerEvent&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(const PointerEvent& event) {
    if (!IsActiveAndEnabled() || !Content()) return;
    velocity_ = {};
    // OnDrag works from these two start points rather than from the last event, so neither
    // rounding nor the rubber effect adds up over a drag.
    pointerStart_ = ViewPoint(event.position);
    contentStart_ = Content()->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEvent& event) {
    if (!dragging_ || !IsActiveAndEnabled() || !Content()) return;
    Vec2 position = contentStart_ + (ViewPoint(event.position) - pointerStart_);
    // CalculateOffset expects a move from where the content is now, not from where the drag began.
    const Vec2 offset = CalculateOffset(position - Content()->AnchoredPosition());
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        const Vec2 viewSize = ViewBounds().Size();
        for (int axis = 0; axis < 2; ++axis) {
            if (Axis(offset, axis) != 0) {
                // The position now lies exactly at the edge; this lets the content out again by
                // the damped part of the pull, against the offset's direction.
                Axis(position, axis) -= RubberDelta(Axis(offset, axis), Axis(viewSize, axis));
            }
        }
    }
    SetContentPosition(position);
}

// The velocity is kept, as Glide starts from it.
void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEvent& event) {
    RectTransform* rect = Content();
    // A wheel move during a drag would be lost, since the next OnDrag places the content from
    // contentStart_.
    if (!IsActiveAndEnabled() || !rect || dragging_) return;
    // Wheel up shows what lies above: the content goes down.
    Vec2 delta{event.scrollDelta.x, -event.scrollDelta.y};
    if (vertical && !horizontal) {
        // The stronger of the two wheel directions drives the single axis, so a sideways wheel
        // also scrolls a vertical list.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    } else if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    velocity_ = {};
    Vec2 position = rect->AnchoredPosition() + delta * scrollSensitivity;
    if (movementType != MovementType::Unrestricted) position = position + CalculateOffset(position - rect->AnchoredPosition());
    SetContentPosition(position);
}

// Keeps the content's place on a disabled axis. Callers must have checked that there is a content.
void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* rect = Content();
    Vec2 moved = rect->AnchoredPosition();
    if (horizontal) moved.x = position.x;
    if (vertical) moved.y = position.y;
    rect->SetAnchoredPosition(moved);
}

void ScrollRect::OnEnable() {
    // Starting both from the content's present place keeps the first frame from reporting a move
    // or measuring a false speed.
    if (RectTransform* rect = Content()) reportedPosition_ = previousPosition_ = rect->AnchoredPosition();
}

void ScrollRect::OnLateUpdate() {
    RectTransform* rect = Content();
    if (!rect) return;
    const float deltaTime = Time::UnscaledDeltaTime();
    if (deltaTime > 0) Glide(deltaTime);
    const Vec2 position = rect->AnchoredPosition();
    if (!(position == reportedPosition_)) {
        // Stored before raising, so that if a handler moves the content again, the next frame
        // reports it.
        reportedPosition_ = position;
        onValueChanged.Raise(NormalizedPosition());
    }
}

void ScrollRect::Glide(float deltaTime) {
    RectTransform& rect = *Content();
    const Vec2 offset = CalculateOffset({});
    // A resting content within its bounds is not written at all.
    if (!dragging_ && (!(offset == Vec2{}) || !(velocity_ == Vec2{}))) {
        Vec2 position = rect.AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = Axis(velocity_, axis);
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                const float current = Axis(position, axis);
                // The spring takes over the speed of the release, so a content let go while moving
                // outwards slows down before it turns back.
                Axis(position, axis) = SmoothDamp(current, current + Axis(offset, axis), speed, elasticity, deltaTime);
                if (std::abs(speed) < 1) speed = 0;
            } else if (inertia) {
                // Raising to the frame's length makes the slowdown independent of the frame rate:
                // at 0.135 a speed of 1000 is 135 after one second.
                speed *= std::pow(decelerationRate, deltaTime);
                if (std::abs(speed) < 1) speed = 0;
                Axis(position, axis) += speed * deltaTime;
            } else {
                speed = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            position = position + CalculateOffset(position - rect.AnchoredPosition());
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia) {
        const Vec2 measured = (rect.AnchoredPosition() - previousPosition_) * (1 / deltaTime);
        // Blends towards the measured speed, by about a sixth per frame at 60 frames a second, so
        // one uneven frame before the release does not decide the glide.
        velocity_ = Lerp(velocity_, measured, std::min(1.0f, deltaTime * 10));
    }
    previousPosition_ = rect.AnchoredPosition();
}

void ScrollRect::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("content", content);
    fields.Field("viewport", viewport);
    fields.Field("horizontal", horizontal);
    fields.Field("vertical", vertical);
    fields.Field("movementType", movementType);
    fields.Field("elasticity", elasticity);
    fields.Field("inertia", inertia);
    fields.Field("decelerationRate", decelerationRate);
    fields.Field("scrollSensitivity", scrollSensitivity);
}

}  // namespace engine
