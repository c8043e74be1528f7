#pragma once

#include "engine/Input.h"
#include "engine/SceneObject.h"

namespace test_support {

// Where a finger on the object lands: its position on the screen.
inline engine::Vec2 Centre(const engine::SceneObject& object) { return object.Transform().Position().xy(); }

// A pointer on the object would reach it: it is in view and nothing covers it.
inline bool Reachable(engine::SceneObject& object) {
    for (engine::SceneObject* hit = engine::Input::Get().TargetAt(Centre(object)); hit; hit = hit->Parent()) {
        if (hit == &object) return true;
    }
    return false;
}

}  // namespace test_support
