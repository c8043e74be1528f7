#include "app/UtilitySceneGraph.h"

namespace Utility {

engine::SceneObject* Search(engine::SceneObject& target, std::string_view name) { return target.Search(name); }

engine::SceneObject* Search(engine::Component& target, std::string_view name) { return Search(target.Owner(), name); }

void SetActive(engine::Component& component, bool value) { component.Owner().SetActive(value); }

bool IsActive(const engine::Component& component) { return component.Owner().ActiveSelf(); }

engine::SceneObject& Clone(const engine::SceneObject& target, bool active) {
    engine::SceneObject& copy = engine::SceneObject::Clone(target, target.Parent());
    copy.SetActive(active);
    return copy;
}

void DestroyAllChildren(engine::SceneObject& target, bool onlyActive) {
    for (engine::SceneObject* child : target.Children()) {
        if (!onlyActive || child->ActiveSelf()) child->Destroy();
    }
}

}  // namespace Utility
