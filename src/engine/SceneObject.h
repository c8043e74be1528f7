#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"

namespace engine {

class ObjectPool;

// A node of the scene graph: a name, a rect transform, components and
// ordered children. The engine owns every object; code keeps raw pointers
// only for the moment and Handle<SceneObject> for longer. Destruction is
// deferred to the end of the frame, so an object destroyed while a list of
// objects is walked stays valid until the walk is over. Main thread only.
class SceneObject final : public Object {
public:
    // A new active object, last child of `parent`, or a root object of the
    // loaded scene when `parent` is null.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);

    // A copy of `original` with its children and components (their fields,
    // as DescribeFields lists them; references into the copied tree follow
    // the copy), last child of `parent` or a root when null, with the same
    // placement relative to its anchors.
    static SceneObject& Clone(const SceneObject& original, SceneObject* parent);
    // The same copy without any component of type T (or derived from it)
    // anywhere in the tree: a dragged picture of a cell without its button.
    template <class T>
    static SceneObject& CloneWithout(const SceneObject& original, SceneObject* parent);

    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The parent, or null for a root object.
    SceneObject* Parent() const;
    SceneObject& Root();
    const SceneObject& Root() const;
    // True when `ancestor` is this object's parent, or its parent's, and so on.
    bool IsDescendantOf(const SceneObject& ancestor) const;
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject& GetChild(std::size_t index) const { return *children_.at(index); }
    // A copy of the child list, to walk while children come and go.
    std::vector<SceneObject*> Children() const;
    // Moves the object to the end of `parent`'s children (null: a root).
    // With `keepWorldPlacement` it stays where it is on the screen,
    // otherwise it keeps its local values in the new parent. An object
    // never moves under itself or one of its descendants (that is logged).
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    RectTransform& Transform() { return transform_; }
    const RectTransform& Transform() const { return transform_; }

    // Destroys the object and its children at the end of the frame.
    void Destroy();
    // Destroyed, or one of its ancestors is: gone at the end of the frame.
    bool IsDestroyed() const;

    // Root objects flagged so survive scene loads; the flag is the root's,
    // so flagging any object keeps its whole tree.
    void KeepAcrossLoads();
    bool IsKeptAcrossLoads() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    Component& AddComponent(std::unique_ptr<Component> component);
    std::size_t ComponentCount() const { return components_.size(); }
    Component& GetComponentAt(std::size_t index) const { return *components_.at(index); }

    // The first component of type T on this object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and its descendants, depth first; inactive ones only when
    // asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object and its ancestors, nearest first.
    template <class T>
    T* GetComponentInParent() const;

    // The direct child of that name; a path "A/B" goes down one level per name.
    SceneObject* FindChild(std::string_view path) const;
    // This object or the first descendant of that name, depth first, self
    // first, inactive ones included.
    SceneObject* Search(std::string_view name);

private:
    friend class Engine;
    friend class ObjectPool;
    friend class ObjectPools;
    friend class RectTransform;

    explicit SceneObject(std::string name);
    static SceneObject& CloneLeavingOut(const SceneObject& original, SceneObject* parent,
                                        bool (*leaveOut)(const Component&));

    std::unique_ptr<SceneObject> DetachFromParent();
    void AttachTo(SceneObject& parent, std::unique_ptr<SceneObject> self);
    void RefreshActivity();
    void CollectActivityChange(bool parentActive, std::vector<Handle<SceneObject>>& changed);
    void NotifyActivity(bool active);
    void CollectSubtree(std::vector<Handle<SceneObject>>& out);
    template <class Visit>
    bool VisitDepthFirst(bool includeInactive, Visit&& visit) const;
    bool IsWorldRoot() const;

    std::string name_;
    RectTransform transform_{*this};
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool keptAcrossLoads_ = false;
    // The pool that handed this object out, and its place in that pool's
    // list, while it is out.
    ObjectPool* takenFrom_ = nullptr;
    std::size_t takenSlot_ = 0;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    AddComponent(std::move(component));
    return added;
}

template <class T>
SceneObject& SceneObject::CloneWithout(const SceneObject& original, SceneObject* parent) {
    return CloneLeavingOut(original, parent, [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; });
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& component : components_) {
        if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    return found;
}

template <class Visit>
bool SceneObject::VisitDepthFirst(bool includeInactive, Visit&& visit) const {
    if (!includeInactive && !activeInHierarchy_) return false;
    if (visit(*this)) return true;
    for (const auto& child : children_) {
        if (child->VisitDepthFirst(includeInactive, visit)) return true;
    }
    return false;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](const SceneObject& object) { return (found = object.GetComponent<T>()) != nullptr; });
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    VisitDepthFirst(includeInactive, [&](const SceneObject& object) {
        for (T* match : object.GetComponents<T>()) found.push_back(match);
        return false;
    });
    return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* object = this; object && !object->IsWorldRoot(); object = object->parent_) {
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace engine
