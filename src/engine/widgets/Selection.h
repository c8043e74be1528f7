#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace engine {

// The control that has keyboard or controller focus, if any; it is dropped
// when its object goes. Main thread only.
class Selection {
public:
    static SceneObject* Current();
    static void Select(SceneObject* object);
    static void Clear() { Select(nullptr); }
};

}  // namespace engine
