/*
 * Helpers over the engine's scene objects, where a component stands in for its owner. Searches and
 * the active flag go straight to the object. PoolClone draws copies from the pool of their
 * original, and the pooled clear and the delayed return both end in ReturnToPool, which destroys
 * whatever the pools do not take back.
 */
#include "app/UtilitySceneGraph.h"

#include "app/core/CoroutineManager.h"
#include "engine/ObjectPool.h"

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

engine::SceneObject& PoolClone(const engine::SceneObject& target, bool active) {
    return engine::ObjectPools::Get().ForOriginal(target).Take(target.Parent(), active);
}

namespace {

void ReturnToPool(engine::SceneObject& object) {
    if (!engine::ObjectPools::Get().Return(object)) object.Destroy();
}

}  // namespace

void PoolDestroyAllChildren(engine::SceneObject& target, bool onlyActive) {
    // A copy of the list, since returning a child may change the target's children while the loop
    // still walks them.
    const std::vector<engine::SceneObject*> children = target.Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!onlyActive || (*child)->ActiveSelf()) ReturnToPool(**child);
    }
}

void DestroyPool(engine::SceneObject& object, float time) {
    // A handle crosses the delay instead of a reference, so an object destroyed meanwhile is
    // noticed and left alone.
    CoroutineManager::PerformWithDelay(
        [handle = engine::Handle<engine::SceneObject>(object)] {
            if (handle && !handle->IsDestroyed()) ReturnToPool(*handle);
        },
        time);
}

}  // namespace Utility
