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
    // The mouse wheel's steps since the last frame, up (away from the user)
    // positive, in a scroll event.
    Vec2 scrollDelta;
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

// A component that clips the pointer to a region of the screen for its
// object and all below it, as a mask clips what is drawn: nothing there is
// hit outside the region, and masks inside masks intersect.
class PointerClip {
public:
    virtual bool AdmitsPointer(Vec2 screenPoint) const = 0;

protected:
    ~PointerClip() = default;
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

// The pointer came over the object or something below it; sent to the
// object under the pointer and to each of its ancestors that it was not
// already over.
class PointerEnterHandler {
public:
    virtual void OnPointerEnter(const PointerEvent& event) = 0;

protected:
    ~PointerEnterHandler() = default;
};

// The pointer left the object and all below it, or left the screen (a
// finger lifted, the mouse out of the window).
class PointerExitHandler {
public:
    virtual void OnPointerExit(const PointerEvent& event) = 0;

protected:
    ~PointerExitHandler() = default;
};

// Down and up over the same handler, without a drag between.
class PointerClickHandler {
public:
    virtual void OnPointerClick(const PointerEvent& event) = 0;

protected:
    ~PointerClickHandler() = default;
};

// A press that may become a drag: sent on the press, before any movement,
// to the object that would be dragged, so that a gliding list stops under
// the finger. Handing it on to the scroll views around it is that object's
// choice.
class InitializePotentialDragHandler {
public:
    virtual void OnInitializePotentialDrag(const PointerEvent& event) = 0;

protected:
    ~InitializePotentialDragHandler() = default;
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

// The mouse wheel turned while the mouse is over this object.
class ScrollHandler {
public:
    virtual void OnScroll(const PointerEvent& event) = 0;

protected:
    ~ScrollHandler() = default;
};

// A drag released over this object.
class DropHandler {
public:
    virtual void OnDrop(const PointerEvent& event) = 0;

protected:
    ~DropHandler() = default;
};

}  // namespace engine
