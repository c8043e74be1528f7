#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/SceneObject.h"

// The scene-graph routines views are filled with: children found by name,
// components found or added, objects shown, hidden, copied and cleared.
// Main thread only.
namespace Utility {

// `target` itself when it has that name (exact case), else the first match
// of a depth-first, pre-order walk of its children in child order, inactive
// ones included; null when nothing matches. A component stands for its object.
engine::SceneObject* Search(engine::SceneObject& target, std::string_view name);
engine::SceneObject* Search(engine::Component& target, std::string_view name);

// The component T of the object Search finds; null when no object has that
// name or the one found has no T.
template <class T>
T* Search(engine::SceneObject& target, std::string_view name) {
    engine::SceneObject* found = Search(target, name);
    return found ? found->GetComponent<T>() : nullptr;
}
template <class T>
T* Search(engine::Component& target, std::string_view name) {
    return Search<T>(target.Owner(), name);
}

// Get is the name views use; it is Search. Without a name, the component T
// of the target's own object, with no search.
inline engine::SceneObject* Get(engine::SceneObject& target, std::string_view name) { return Search(target, name); }
inline engine::SceneObject* Get(engine::Component& target, std::string_view name) { return Search(target, name); }
template <class T>
T* Get(engine::SceneObject& target, std::string_view name) {
    return Search<T>(target, name);
}
template <class T>
T* Get(engine::Component& target, std::string_view name) {
    return Search<T>(target, name);
}
template <class T>
T* Get(engine::SceneObject& target) {
    return target.GetComponent<T>();
}
template <class T>
T* Get(engine::Component& target) {
    return target.Owner().GetComponent<T>();
}

// The object's component T, added when it has none.
template <class T>
T& GetOrAdd(engine::SceneObject& target) {
    if (T* found = target.GetComponent<T>()) return *found;
    return target.AddComponent<T>();
}
template <class T>
T& GetOrAdd(engine::Component& target) {
    return GetOrAdd<T>(target.Owner());
}

// The component's object's own active flag, whatever its parents are.
void SetActive(engine::Component& component, bool value);
bool IsActive(const engine::Component& component);

// A copy of `target` with its children and components, under `target`'s
// parent, placed as `target` is placed relative to its anchors (not kept at
// its place on the screen), active or not as asked.
engine::SceneObject& Clone(const engine::SceneObject& target, bool active);

// Destroys the children (with `onlyActive`, those whose own flag is set);
// they go at the end of the frame.
void DestroyAllChildren(engine::SceneObject& target, bool onlyActive);

// Clone, but the copy comes from the pool of copies of `target` (a returned
// one when there is one).
engine::SceneObject& PoolClone(const engine::SceneObject& target, bool active);
// Returns the children to their pool, last to first (with `onlyActive`,
// those whose own flag is set); a child that no pool handed out is
// destroyed, as it was asked to go.
void PoolDestroyAllChildren(engine::SceneObject& target, bool onlyActive);
// Returns the object to its pool (or destroys it, as above) after `time`
// seconds of game time if it is still there then; at once for a time of
// zero or less. The delay runs on the delayed-call host, so a scene change
// meanwhile drops it.
void DestroyPool(engine::SceneObject& object, float time);

}  // namespace Utility
