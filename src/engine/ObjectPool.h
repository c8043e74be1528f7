#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace engine {

class SceneObject;
class Template;

// Copies of one template kept for reuse. A taken object is a fresh copy or
// one returned before; a returned object is switched off, moved under the
// pool's own object (which survives scene loads) and has its routines and
// tweens ended, those of its children included, so nothing it started
// outlives its use. A pooled object destroyed while taken simply leaves the
// pool. Main thread only.
class ObjectPool {
public:
    ObjectPool(std::string name, std::shared_ptr<const Template> source);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    const std::string& Name() const { return name_; }

    // Last child of `parent` (a root when null), keeping its local placement.
    SceneObject& Take(SceneObject* parent, bool active = true);
    // False, and left alone, for an object this pool did not hand out or
    // that is back already.
    bool Return(SceneObject& object);
    // Makes copies until `count` wait idle.
    void Prewarm(std::size_t count);
    // Destroys the idle copies; taken ones stay out and may still return.
    void Clear();

    std::size_t IdleCount() const;
    std::size_t TakenCount() const;
    bool Owns(const SceneObject& object) const;

private:
    friend class ObjectPools;

    SceneObject& Holder();
    SceneObject& MakeIdle();
    static void EndActivity(SceneObject& object);

    std::string name_;
    std::shared_ptr<const Template> source_;
    Handle<SceneObject> holder_;
    std::vector<Handle<SceneObject>> idle_;
    // Objects out of the pool; each knows its slot, so a return is quick.
    // Slots of objects destroyed while out are swept now and then.
    std::vector<Handle<SceneObject>> taken_;
    std::size_t sweepAt_ = 64;

    void SweepTaken();
};

// The pools of the running engine, one per template or per live original.
class ObjectPools {
public:
    static ObjectPools& Get();

    ObjectPools();
    ~ObjectPools();

    // The pool of a built-in template by name; null, logged, when there is
    // no such template.
    ObjectPool* ForTemplate(std::string_view name);
    // The pool of copies of a live object, captured as it is at the first
    // call. Once the original has gone (with its scene) and none of its
    // copies is out, its pool goes too, the next time a new one is made.
    ObjectPool& ForOriginal(const SceneObject& original);
    // The pool of copies of a loaded template, for art that is not a
    // built-in template (a definition's effect); kept while the engine runs.
    ObjectPool& ForSource(const std::shared_ptr<const Template>& source);

    // Returns the object to the pool that handed it out; false when none did.
    bool Return(SceneObject& object);
    bool IsPooled(const SceneObject& object) const;
    // The pool that handed the object out, or null.
    ObjectPool* PoolOf(const SceneObject& object) const;
    // Removes every pool, destroying their idle copies.
    void Clear();

private:
    std::unordered_map<std::string, std::unique_ptr<ObjectPool>> byTemplate_;
    struct OriginalPool {
        Handle<SceneObject> original;
        std::unique_ptr<ObjectPool> pool;
    };
    void DropOrphanedPools();

    std::unordered_map<const Template*, std::unique_ptr<ObjectPool>> bySource_;

    std::unordered_map<ObjectId, OriginalPool> byOriginal_;
};

}  // namespace engine
