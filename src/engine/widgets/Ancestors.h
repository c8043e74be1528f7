#pragma once

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace engine {

// Calls `visit` on every active and enabled component implementing
// Interface on every ancestor of `object`, nearest ancestor first and in
// each ancestor's component order: how a widget hands a gesture on to the
// scroll views and pagers around it.
template <class Interface, class Visit>
void ForEachOnAncestors(const SceneObject& object, Visit&& visit) {
    for (SceneObject* ancestor = object.Parent(); ancestor; ancestor = ancestor->Parent()) {
        for (std::size_t i = 0; i < ancestor->ComponentCount(); ++i) {
            Component& component = ancestor->GetComponentAt(i);
            auto* handler = dynamic_cast<Interface*>(&component);
            if (handler && component.IsActiveAndEnabled()) visit(*handler);
        }
    }
}

}  // namespace engine
