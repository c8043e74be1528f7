#pragma once

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class SceneObject;

// One pointer event: which pointer, where it is, where it went down and
// what it has over it.
struct PointerEvent {
    int pointer = 0;
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;
    // The topmost pointer target under the pointer, if any.
    Handle<SceneObject> hovered;
    // The object whose drag handler is being dragged, during a drag.
    Handle<SceneObject> dragged;
};

// A component that catches the pointer over its object's rectangle: a drawn
// image or text. The object under the pointer is the topmost (drawn last)
// active object with an enabled pointer target; its event goes to the
// nearest object, from it up through its parents, with an enabled handler
// of that kind.
class PointerTarget {
public:
    virtual bool IsPointerTarget() const { return true; }

protected:
    ~PointerTarget() = default;
};

// A component that keeps the pointer from its object and all below it when
// it says so (a group that blocks no touches, for one).
class PointerFilter {
public:
    virtual bool PassesPointer() const = 0;

protected:
    ~PointerFilter() = default;
};

// The handlers, one per kind of event.
class PointerDownHandler {
public:
    virtual void OnPointerDown(const PointerEvent& event) = 0;

protected:
    ~PointerDownHandler() = default;
};

class PointerUpHandler {
public:
    virtual void OnPointerUp(const PointerEvent& event) = 0;

protected:
    ~PointerUpHandler() = default;
};

// Down and up over the same handler, without a drag between.
class PointerClickHandler {
public:
    virtual void OnPointerClick(const PointerEvent& event) = 0;

protected:
    ~PointerClickHandler() = default;
};

class BeginDragHandler {
public:
    virtual void OnBeginDrag(const PointerEvent& event) = 0;

protected:
    ~BeginDragHandler() = default;
};

class DragHandler {
public:
    virtual void OnDrag(const PointerEvent& event) = 0;

protected:
    ~DragHandler() = default;
};

class EndDragHandler {
public:
    virtual void OnEndDrag(const PointerEvent& event) = 0;

protected:
    ~EndDragHandler() = default;
};

// A drag released over this object.
class DropHandler {
public:
    virtual void OnDrop(const PointerEvent& event) = 0;

protected:
    ~DropHandler() = default;
};

}  // namespace engine
