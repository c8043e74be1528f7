/*
 * Hands out copies of a template and takes them back for reuse. A copy starts in idle_ under the
 * holder object, moves to taken_ when handed out, and goes back on return. While it is out, its
 * takenFrom_ and takenSlot_ mirror its place in taken_, and ownership checks rest on that pair, so
 * whatever moves an entry must update the slot too. ObjectPools finds or makes the pool by
 * template name, live original or loaded template, and routes a return through takenFrom_.
 */
#include "engine/ObjectPool.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Tween.h"

namespace engine {

namespace {

// Handles of objects that went are dropped as the lists are walked.
void DropGone(std::vector<Handle<SceneObject>>& list) {
    // A destroyed object can still be found through its handle until its memory goes, so both
    // tests are needed, the handle first.
    std::erase_if(list, [](const Handle<SceneObject>& handle) { return !handle || handle->IsDestroyed(); });
}

}  // namespace

ObjectPool::ObjectPool(std::string name, std::shared_ptr<const Template> source)
    : name_(std::move(name)), source_(std::move(source)) {}

ObjectPool::~ObjectPool() {
    for (const Handle<SceneObject>& handle : taken_) {
        // Objects still out may outlive the pool; without this, a later PoolOf would follow a
        // dangling pointer.
        if (handle) handle->takenFrom_ = nullptr;
    }
    if (holder_) holder_->Destroy();
}

void ObjectPool::SweepTaken() {
    std::size_t kept = 0;
    for (const Handle<SceneObject>& handle : taken_) {
        SceneObject* object = handle.Get();
        if (!object || object->IsDestroyed()) continue;
        // Survivors close up toward the front, so each must learn its new slot or Owns would
        // reject it.
        object->takenSlot_ = kept;
        taken_[kept++] = handle;
    }
    taken_.resize(kept);
    // Waiting until the list doubles spreads the cost of a sweep over many takes: 100 kept means
    // the next at 200, 10 kept means 64.
    sweepAt_ = std::max<std::size_t>(64, 2 * kept);
}

SceneObject& ObjectPool::Holder() {
    if (!holder_ || holder_->IsDestroyed()) {
        SceneObject& holder = SceneObject::Create("[Pool] " + name_);
        holder.SetActive(false);
        holder.KeepAcrossLoads();
        holder_ = &holder;
    }
    return *holder_;
}

SceneObject& ObjectPool::MakeIdle() {
    SceneObject& made = source_->Instantiate(&Holder());
    idle_.emplace_back(&made);
    return made;
}

SceneObject& ObjectPool::Take(SceneObject* parent, bool active) {
    if (taken_.size() >= sweepAt_) SweepTaken();
    // Idle copies destroyed meanwhile (a clear, an ending engine) are
    // skipped from the back, so a take costs no walk of the whole list.
    while (!idle_.empty() && (!idle_.back() || idle_.back()->IsDestroyed())) idle_.pop_back();
    // MakeIdle also appends its copy to idle_, so the pop below removes the chosen object in
    // either case.
    SceneObject& object = idle_.empty() ? MakeIdle() : *idle_.back();
    idle_.pop_back();
    // Off while it moves, so that it comes on once, in its new place.
    object.SetActive(false);
    object.SetParent(parent, false);
    object.SetActive(active);
    object.takenFrom_ = this;
    // The slot is read before the append, when the size is still the index the object will get.
    object.takenSlot_ = taken_.size();
    taken_.emplace_back(&object);
    return object;
}

void ObjectPool::EndActivity(SceneObject& object) {
    Tweens& tweens = Tweens::Get();
    tweens.Kill(object);
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.GetComponentAt(i);
        tweens.Kill(component);
        component.StopAllRoutines();
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) EndActivity(object.GetChild(i));
}

bool ObjectPool::Return(SceneObject& object) {
    if (!Owns(object)) return false;
    // The last one takes its slot.
    const std::size_t slot = object.takenSlot_;
    // With A, B, C out, returning A puts C in slot 0 and tells C so, then drops the last entry.
    // Returning C itself just copies it onto itself.
    taken_[slot] = taken_.back();
    if (SceneObject* moved = taken_[slot].Get()) moved->takenSlot_ = slot;
    taken_.pop_back();
    // From here Owns says no, so a second return of the same object is refused.
    object.takenFrom_ = nullptr;
    object.SetActive(false);
    EndActivity(object);
    object.SetParent(&Holder(), false);
    idle_.emplace_back(&object);
    return true;
}

void ObjectPool::Prewarm(std::size_t count) {
    // Dead entries go first, or they would count toward the number of copies waiting.
    DropGone(idle_);
    while (idle_.size() < count) MakeIdle();
}

void ObjectPool::Clear() {
    for (const Handle<SceneObject>& handle : idle_) {
        if (handle) handle->Destroy();
    }
    idle_.clear();
}

std::size_t ObjectPool::IdleCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(idle_, [](const auto& h) { return h && !h->IsDestroyed(); }));
}

std::size_t ObjectPool::TakenCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(taken_, [](const auto& h) { return h && !h->IsDestroyed(); }));
}

// The slot may be out of date, so it is checked against the list's size before use, and the entry
// there must be this very object.
bool ObjectPool::Owns(const SceneObject& object) const {
    return object.takenFrom_ == this && object.takenSlot_ < taken_.size() && taken_[object.takenSlot_].Get() == &object;
}

ObjectPools& ObjectPools::Get() { return *Engine::Get().pools_; }

ObjectPools::ObjectPools() = default;
ObjectPools::~ObjectPools() = default;

ObjectPool* ObjectPools::ForTemplate(std::string_view name) {
    const std::string key(name);
    if (const auto found = byTemplate_.find(key); found != byTemplate_.end()) return found->second.get();
    std::shared_ptr<const Template> source = Template::Load(name);
    // A failed load is not remembered, so the next call with this name tries and logs again.
    if (!source) {
        Log::Error("ObjectPools: no template '" + key + "'");
        return nullptr;
    }
    return byTemplate_.emplace(key, std::make_unique<ObjectPool>(key, std::move(source))).first->second.get();
}

ObjectPool& ObjectPools::ForOriginal(const SceneObject& original) {
    if (const auto found = byOriginal_.find(original.Id()); found != byOriginal_.end()) return *found->second.pool;
    // This must come before the new entry is inserted: that entry starts with no original and no
    // pool, and the walk would take it for an orphan and dereference the null pool.
    DropOrphanedPools();
    auto source = std::make_shared<const Template>(Template::Capture(original));
    OriginalPool& made = byOriginal_[original.Id()];
    made.original = const_cast<SceneObject*>(&original);
    made.pool = std::make_unique<ObjectPool>(original.Name(), std::move(source));
    return *made.pool;
}

ObjectPool& ObjectPools::ForSource(const std::shared_ptr<const Template>& source) {
    // The lookup inserts an empty entry for a new template, filled just below. The source must not
    // be null, since its name is read.
    std::unique_ptr<ObjectPool>& pool = bySource_[source.get()];
    // The pool holds the template, so its address names no other while kept.
    if (!pool) pool = std::make_unique<ObjectPool>(source->Name(), source);
    return *pool;
}

void ObjectPools::DropOrphanedPools() {
    for (auto entry = byOriginal_.begin(); entry != byOriginal_.end();) {
        OriginalPool& pool = entry->second;
        // A pool with copies out stays even when its original has gone, so that they can still
        // return to it.
        if (pool.original || pool.pool->TakenCount() > 0) {
            ++entry;
            continue;
        }
        pool.pool->Clear();
        entry = byOriginal_.erase(entry);
    }
}

ObjectPool* ObjectPools::PoolOf(const SceneObject& object) const {
    ObjectPool* pool = object.takenFrom_;
    return pool && pool->Owns(object) ? pool : nullptr;
}

bool ObjectPools::Return(SceneObject& object) {
    ObjectPool* pool = PoolOf(object);
    return pool && pool->Return(object);
}

bool ObjectPools::IsPooled(const SceneObject& object) const { return PoolOf(object) != nullptr; }

// Unlike clearing a single pool, this also ends the pools themselves. Their destructors detach the
// objects still out, so returning one afterwards gives false, and the next request for a pool
// makes a new one.
void ObjectPools::Clear() {
    for (auto& [name, pool] : byTemplate_) pool->Clear();
    for (auto& [id, pool] : byOriginal_) pool.pool->Clear();
    for (auto& [source, pool] : bySource_) pool->Clear();
    bySource_.clear();
    byTemplate_.clear();
    byOriginal_.clear();
}

}  // namespace engine
