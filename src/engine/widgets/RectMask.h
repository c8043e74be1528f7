#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Pointer.h"

namespace engine {

class RectTransform;

// Clips what lies below its object to the object's rectangle, on the
// screen and for the pointer alike.
class RectMask : public Component, public PointerClip {
public:
    // Whether any part of `rect` lies inside the mask's rectangle on the screen.
    bool Shows(const RectTransform& rect) const;
    bool AdmitsPointer(Vec2 screenPoint) const override;
};

}  // namespace engine
