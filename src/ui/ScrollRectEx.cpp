/*
 * Decides once, when a drag begins, whether this view or its ancestors handle it. OnBeginDrag
 * stores the choice in routeToParent, OnDrag and OnEndDrag follow it, and OnEndDrag clears it for
 * the next drag.
 */
#include "ui/ScrollRectEx.h"

#include <cmath>

#include "engine/widgets/Ancestors.h"

void ScrollRectEx::OnInitializePotentialDrag(const engine::PointerEvent& event) {
    // The direction is not known yet, so the ancestors and this view are both told.
    engine::ForEachOnAncestors<engine::InitializePotentialDragHandler>(
        Owner(), [&](auto& handler) { handler.OnInitializePotentialDrag(event); });
    ScrollRect::OnInitializePotentialDrag(event);
}

void ScrollRectEx::OnBeginDrag(const engine::PointerEvent& event) {
    const engine::Vec2 moved = event.position - event.pressPosition;
    const bool sideways = std::abs(moved.x) > std::abs(moved.y);
    const bool lengthways = std::abs(moved.x) < std::abs(moved.y);
    // In a vertical list a move of (12, 5) goes to the ancestors and (5, 12) stays here. Equal
    // distances meet neither test and stay here too.
    routeToParent = (!horizontal && sideways) || (!vertical && lengthways);
    if (routeToParent) {
        engine::ForEachOnAncestors<engine::BeginDragHandler>(Owner(), [&](auto& handler) { handler.OnBeginDrag(event); });
    } else {
        ScrollRect::OnBeginDrag(event);
    }
    dragging = true;
}

void ScrollRectEx::OnDrag(const engine::PointerEvent& event) {
    if (routeToParent) {
        engine::ForEachOnAncestors<engine::DragHandler>(Owner(), [&](auto& handler) { handler.OnDrag(event); });
    } else {
        ScrollRect::OnDrag(event);
    }
    dragging = true;
}

void ScrollRectEx::OnEndDrag(const engine::PointerEvent& event) {
    if (routeToParent) {
        engine::ForEachOnAncestors<engine::EndDragHandler>(Owner(), [&](auto& handler) { handler.OnEndDrag(event); });
    } else {
        ScrollRect::OnEndDrag(event);
    }
    routeToParent = false;
    dragging = false;
}
