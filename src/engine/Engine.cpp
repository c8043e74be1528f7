/*
 * Owns the scene graph under one world root and drives it frame by frame. Components and objects
 * that need a start, an update or destruction are put on lists, and Step works through those lists
 * at fixed points, so callbacks can enable, disable and destroy while a frame runs. Starts and
 * destructions are queued by handle, which gives null once its object is gone; updates are plain
 * pointers whose slots are emptied on removal.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/Collider2D.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/ObjectPool.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

namespace {

Engine* current = nullptr;

// A frame longer than this (the process was stopped, a debugger held it) is
// counted as this long, so the game clock does not leap.
constexpr float kLongestFrame = 1.0f / 3;

}  // namespace

Engine::Engine() {
    if (current) throw std::logic_error("Engine: only one engine may exist at a time");
    Time::Reset();
    worldRoot_.reset(new SceneObject("[World]"));
    RectTransform& screen = worldRoot_->Transform();
    screen.SetAnchors({0, 0}, {0, 0});
    // With both anchors on one point the size delta is the whole size, which is how ScreenSize
    // reads it back.
    screen.SetPivot({0, 0});
    screen.SetSizeDelta({720, 1280});
    routines_ = std::make_unique<Routines>();
    scenes_ = std::make_unique<Scenes>();
    tweens_ = std::make_unique<Tweens>();
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<Physics2D>();
    pools_ = std::make_unique<ObjectPools>();
    // Set last, so Get throws while the parts above are still being made.
    current = this;
}

Engine::~Engine() {
    // Everything goes through its destruction step, kept objects included,
    // and whatever those steps destroy in turn.
    for (int round = 0; round < 8 && !worldRoot_->children_.empty(); ++round) {
        // Walks a copy of the roots; objects created by a destruction step are taken in the next
        // round.
        for (SceneObject* root : RootObjects()) root->Destroy();
        FlushDestroyed();
    }
    // The objects go before the subsystems and `current`, so their destructors can still reach
    // both.
    worldRoot_.reset();
    pools_.reset();
    physics_.reset();
    routines_.reset();
    tweens_.reset();
    input_.reset();
    scenes_.reset();
    current = nullptr;
}

Engine& Engine::Get() {
    if (!current) throw std::logic_error("Engine: no engine exists");
    return *current;
}

bool Engine::Exists() { return current != nullptr; }

void Engine::Step(float deltaSeconds) {
    Time::BeginFrame(deltaSeconds);
    MainThreadQueue::Get().RunPending();
    input_->BeginFrame();
    RunStarts();
    RunUpdates(false);
    routines_->Step();
    tweens_->Step(Time::DeltaTime(), Time::UnscaledDeltaTime());
    physics_->Step();
    RunUpdates(true);
    routines_->StepEndOfFrame();
    FlushDestroyed();
    scenes_->EndFrame();
    // Outside both update passes, because slots must not move while the list is walked by index.
    CompactUpdates();
}

void Engine::Run(const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    while (!stop.load()) {
        const auto now = Clock::now();
        const float delta = std::chrono::duration<float>(now - last).count();
        last = now;
        Step(std::min(delta, kLongestFrame));
        const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate_));
        // Counted from the schedule and not from now, so a frame that ends 5 ms late is made up by
        // a sleep 5 ms shorter.
        next += frame;
        // Behind by more than a frame: start counting again from now rather
        // than running frames back to back to catch up.
        if (next < Clock::now() - frame) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
}

// At least 1, as Run divides by it.
void Engine::SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = std::clamp(framesPerSecond, 1, 1000); }

Vec2 Engine::ScreenSize() const { return worldRoot_->Transform().SizeDelta(); }

void Engine::SetScreenSize(Vec2 size) { worldRoot_->Transform().SetSizeDelta(size); }

std::vector<SceneObject*> Engine::RootObjects() const { return worldRoot_->Children(); }

void Engine::CollectRootObjects(std::vector<SceneObject*>& out) const {
    out.clear();
    for (std::size_t i = 0; i < worldRoot_->ChildCount(); ++i) out.push_back(&worldRoot_->GetChild(i));
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    // As the updates run: those enabled meanwhile hear the next change, and
    // those gone meanwhile leave a hole.
    for (std::size_t i = 0, end = updates_.size(); i < end; ++i) {
        if (Component* component = updates_[i]) component->ApplicationPause(paused);
    }
}

// The slot kept in the component lets RemoveFromUpdates find it without a search. A component must
// not be added twice, or its first entry would outlive the removal.
void Engine::AddToUpdates(Component& component) {
    component.updateSlot_ = updates_.size();
    updates_.push_back(&component);
}

void Engine::RemoveFromUpdates(Component& component) {
    if (component.updateSlot_ == Component::kNoSlot) return;
    // Emptied and not erased: a pass may be walking the list by index, and erasing would shift a
    // later component past it. CompactUpdates closes the hole.
    updates_[component.updateSlot_] = nullptr;
    component.updateSlot_ = Component::kNoSlot;
    updatesHaveHoles_ = true;
}

void Engine::QueueStart(Component& component) { starting_.emplace_back(&component); }

void Engine::QueueDestroy(Object& object) { destroying_.emplace_back(&object); }

void Engine::RunStarts() {
    // Components enabled by an OnStart start in the same frame.
    while (!starting_.empty()) {
        // Start may queue more components, so the walk is over a swapped-out list. The two lists
        // trade storage, which saves allocating anew.
        startingNow_.swap(starting_);
        for (const Handle<Component>& handle : startingNow_) {
            if (Component* component = handle.Get()) component->Start();
        }
        startingNow_.clear();
    }
}

void Engine::RunUpdates(bool late) {
    // Components enabled meanwhile join at the next frame; those disabled
    // or destroyed meanwhile leave a hole that is skipped.
    for (std::size_t i = 0, end = updates_.size(); i < end; ++i) {
        Component* component = updates_[i];
        // A component first enabled during OnUpdate is already in range for the late pass but has
        // not started, so it waits for RunStarts.
        if (!component || !component->started_) continue;
        if (late) {
            component->LateUpdate();
        } else {
            component->Update();
        }
    }
}

void Engine::CompactUpdates() {
    if (!updatesHaveHoles_) return;
    std::size_t kept = 0;
    for (Component* component : updates_) {
        if (!component) continue;
        // With A, hole, C, the last moves from slot 2 to slot 1. `kept` never passes the reading
        // position, so nothing unread is overwritten.
        component->updateSlot_ = kept;
        updates_[kept++] = component;
    }
    updates_.resize(kept);
    updatesHaveHoles_ = false;
}

void Engine::FlushDestroyed() {
    while (!destroying_.empty()) {
        destroyingNow_.swap(destroying_);
        for (const Handle<Object>& handle : destroyingNow_) {
            // Null when the object was queued twice or went with its parent; both casts then give
            // null and the entry is skipped.
            Object* object = handle.Get();
            if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
                DestroyNow(*sceneObject);
            } else if (auto* component = dynamic_cast<Component*>(object)) {
                DestroyNow(*component);
            }
        }
        destroyingNow_.clear();
    }
}

void Engine::DestroyNow(SceneObject& object) {
    std::vector<Handle<SceneObject>> tree;
    object.CollectSubtree(tree);
    for (const Handle<SceneObject>& handle : tree) {
        // The whole tree is marked before a callback runs, so a callback that looks at a relative
        // finds it already going.
        handle->destroyRequested_ = true;
        handle->activeInHierarchy_ = false;
    }
    for (const Handle<SceneObject>& handle : tree) {
        if (SceneObject* member = handle.Get()) member->NotifyActivity(false);
    }
    for (const Handle<SceneObject>& handle : tree) {
        SceneObject* member = handle.Get();
        for (std::size_t i = 0; member && i < member->components_.size(); ++i) member->components_[i]->Finish();
    }
    // A destruction step may have moved the object; it goes from where it is.
    if (object.parent_) {
        // Detaching hands over ownership; the object is freed at the end of this block.
        std::unique_ptr<SceneObject> owned = object.DetachFromParent();
    }
}

void Engine::DestroyNow(Component& component) {
    // Runs while the owner still holds the component. The erase below frees it, and the reference
    // is dead after that.
    component.Finish();
    auto& components = component.owner_->components_;
    std::erase_if(components, [&](const auto& owned) { return owned.get() == &component; });
}

}  // namespace engine
