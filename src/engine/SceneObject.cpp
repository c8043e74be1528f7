/*
 * Keeps the tree of scene objects: each parent owns its children through unique_ptr, and each
 * child points back with a raw parent_. Moving and reordering both take the object out with
 * DetachFromParent and put it back elsewhere. Activity is cached per object as its own flag
 * combined with its parent's, so a change of either goes through RefreshActivity, which updates
 * the flags of the subtree before any component is called. Destroy only marks the object and
 * queues it with the engine.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace engine {

namespace {

// Lists of objects whose activity changed, reused so that switching objects
// on and off (pools do it every frame) allocates nothing once warmed up. A
// stack of them, as a callback may switch other objects meanwhile.
class ChangedLists {
public:
    // An emptied list comes back with its old capacity. Each nested switch takes a list of its
    // own, so spare_ grows no further than the deepest nesting reached.
    std::vector<Handle<SceneObject>> Take() {
        if (spare_.empty()) return {};
        std::vector<Handle<SceneObject>> list = std::move(spare_.back());
        spare_.pop_back();
        return list;
    }
    void Give(std::vector<Handle<SceneObject>> list) {
        list.clear();
        spare_.push_back(std::move(list));
    }

private:
    std::vector<std::vector<Handle<SceneObject>>> spare_;
};

ChangedLists& Lists() {
    static ChangedLists lists;
    return lists;
}

}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    SceneObject& target = parent ? *parent : Engine::Get().WorldRoot();
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
    // Taken before the pointer is moved away; the object itself stays at the same address.
    SceneObject& created = *object;
    created.AttachTo(target, std::move(object));
    // The flag starts out true, which is wrong under an inactive parent. There are no components
    // yet to notify, so a plain copy does.
    created.activeInHierarchy_ = target.activeInHierarchy_;
    return created;
}

SceneObject& SceneObject::Clone(const SceneObject& original, SceneObject* parent) {
    return Template::Capture(original).Instantiate(parent);
}

SceneObject& SceneObject::CloneLeavingOut(const SceneObject& original, SceneObject* parent,
                                          bool (*leaveOut)(const Component&)) {
    return Template::Capture(original, leaveOut).Instantiate(parent);
}

// The test is only a null parent_, so an object also counts as the world root while it is
// detached.
bool SceneObject::IsWorldRoot() const { return parent_ == nullptr; }

// Hides the world root from callers. Walks that need the whole chain, such as IsDescendantOf and
// IsDestroyed, follow parent_ instead.
SceneObject* SceneObject::Parent() const { return parent_ && !parent_->IsWorldRoot() ? parent_ : nullptr; }

SceneObject& SceneObject::Root() {
    SceneObject* object = this;
    while (object->Parent()) object = object->Parent();
    return *object;
}

const SceneObject& SceneObject::Root() const { return const_cast<SceneObject*>(this)->Root(); }

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    // Starts at the parent, so an object is not its own descendant; SetParent tests that case
    // separately.
    for (const SceneObject* object = parent_; object; object = object->parent_) {
        if (object == &ancestor) return true;
    }
    return false;
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> children;
    children.reserve(children_.size());
    for (const auto& child : children_) children.push_back(child.get());
    return children;
}

// Needs a non-null parent_, so callers rule out the world root first. The result is the object's
// only owner: dropping it destroys the whole subtree.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    auto& siblings = parent_->children_;
    // From the back: the objects that come and go most (pooled ones, cells)
    // were mostly added last.
    const auto found =
        std::find_if(siblings.rbegin(), siblings.rend(), [this](const auto& child) { return child.get() == this; });
    // base() lies one past the element a reverse iterator names: for the child at index 2 it gives
    // index 3, and prev steps back to 2.
    const auto at = std::prev(found.base());
    // Ownership is moved out first, or erase would destroy the object.
    std::unique_ptr<SceneObject> self = std::move(*at);
    siblings.erase(at);
    parent_ = nullptr;
    return self;
}

void SceneObject::AttachTo(SceneObject& parent, std::unique_ptr<SceneObject> self) {
    parent_ = &parent;
    parent.children_.push_back(std::move(self));
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    if (IsWorldRoot()) return;
    SceneObject& target = parent ? *parent : Engine::Get().WorldRoot();
    // Already there: the object keeps its place among its siblings.
    if (&target == parent_) return;
    // A cycle would cut the subtree loose from the world root and leave the walks up through
    // parent_ without an end.
    if (&target == this || target.IsDescendantOf(*this)) {
        Log::Error("SceneObject: cannot move '" + name_ + "' under itself");
        return;
    }
    // Read before the move, while the old parents still determine the placement.
    const Affine2 world = transform_.LocalToWorld();
    const float worldZ = transform_.WorldZ();
    AttachTo(target, DetachFromParent());
    if (keepWorldPlacement) transform_.SetWorldPlacement(world, worldZ);
    // Comes last, so that callbacks find the object under its new parent and in its final
    // placement.
    RefreshActivity();
}

std::size_t SceneObject::SiblingIndex() const {
    if (IsWorldRoot()) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<std::size_t>(
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& child) { return child.get() == this; }) -
        siblings.begin());
}

// The index counts positions with the object already taken out: with children A B C D, moving A to
// 2 gives B C A D. Larger values are clamped to the end.
void SceneObject::SetSiblingIndex(std::size_t index) {
    if (IsWorldRoot()) return;
    SceneObject& parent = *parent_;
    std::unique_ptr<SceneObject> self = DetachFromParent();
    auto& siblings = parent.children_;
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), std::move(self));
    parent_ = &parent;
}

// The count still includes this object, so with four children it passes 4, which is clamped to 3
// once the object is detached.
void SceneObject::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->children_.size() : 0); }

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes: the combined state stays false and no
    // component is called.
    RefreshActivity();
}

void SceneObject::RefreshActivity() {
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    if ((activeSelf_ && parentActive) == activeInHierarchy_) return;
    // Every flag of the tree first, so that each callback sees the tree as
    // it now is; then the components, parents before children.
    std::vector<Handle<SceneObject>> changed = Lists().Take();
    CollectActivityChange(parentActive, changed);
    // Copied after the flags are set, because a callback may flip activeInHierarchy_ again during
    // the walk.
    const bool active = activeInHierarchy_;
    for (const Handle<SceneObject>& handle : changed) {
        SceneObject* object = handle.Get();
        // A callback may have moved or switched the object meanwhile.
        if (object && object->activeInHierarchy_ == active) object->NotifyActivity(active);
    }
    Lists().Give(std::move(changed));
}

void SceneObject::CollectActivityChange(bool parentActive, std::vector<Handle<SceneObject>>& changed) {
    const bool active = activeSelf_ && parentActive;
    // An unchanged object ends the descent, as everything below depends on it. A child switched
    // off by its own flag stays off when its parent is switched on, and so does its subtree.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    changed.emplace_back(this);
    for (const auto& child : children_) child->CollectActivityChange(active, changed);
}

void SceneObject::NotifyActivity(bool active) {
    // Size and state are read again on every pass: a callback may add components, or switch the
    // object back, which ends the loop.
    for (std::size_t i = 0; i < components_.size() && activeInHierarchy_ == active; ++i) {
        Component& component = *components_[i];
        if (active) {
            component.Activate();
        } else {
            component.Deactivate();
            component.StopAllRoutines();
        }
    }
}

void SceneObject::CollectSubtree(std::vector<Handle<SceneObject>>& out) {
    out.emplace_back(this);
    for (const auto& child : children_) child->CollectSubtree(out);
}

void SceneObject::Destroy() {
    if (destroyRequested_ || IsWorldRoot()) return;
    destroyRequested_ = true;
    Engine::Get().QueueDestroy(*this);
}

// Destroy marks only the object it is called on, so descendants learn of it by climbing.
bool SceneObject::IsDestroyed() const {
    for (const SceneObject* object = this; object; object = object->parent_) {
        if (object->destroyRequested_) return true;
    }
    return false;
}

// The flag stays on the root of this moment. An object moved to another tree later goes by that
// tree's root.
void SceneObject::KeepAcrossLoads() { Root().keptAcrossLoads_ = true; }

bool SceneObject::IsKeptAcrossLoads() const { return Root().keptAcrossLoads_; }

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.owner_ = this;
    components_.push_back(std::move(component));
    // Activated only once the owner is set and the component is in the list, so its code can rely
    // on both.
    added.Activate();
    return added;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name_ != name) continue;
        if (slash == std::string_view::npos) return child.get();
        // Siblings may share a name: if this one lacks the rest of the path, the next is tried.
        // With two children "A", "A/B" finds the B under the second when the first has none.
        if (SceneObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* SceneObject::Search(std::string_view name) {
    if (name_ == name) return this;
    for (const auto& child : children_) {
        if (SceneObject* found = child->Search(name)) return found;
    }
    return nullptr;
}

}  // namespace engine
