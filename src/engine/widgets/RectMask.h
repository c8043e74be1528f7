#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

// Clips what lies below its object to the object's rectangle.
class RectMask : public Component {
public:
    // Whether any part of `rect` lies inside the mask's rectangle on the screen.
    bool Shows(const RectTransform& rect) const;
};

}  // namespace engine
