#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Component;
class Input;
class ObjectPools;
class Physics2D;
class Routines;
class Scenes;
class Tweens;
class SceneObject;

// The headless engine: it owns the scene graph and runs the frames. One
// engine exists at a time; the program makes one in main and each test makes
// its own, which starts the clocks at zero and destroys every object it
// still holds when it goes. Main thread only.
//
// A frame, in order: main-thread actions, input, OnStart of components not
// started yet, OnUpdate, routines, tweens, 2-D overlaps, OnLateUpdate, routines waiting for
// the end of the frame, deferred destruction, then a pending scene load.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that exists; using the scene graph without one is a
    // programming error and throws std::logic_error.
    static Engine& Get();
    static bool Exists();

    // One frame that lasted `deltaSeconds` of real time.
    void Step(float deltaSeconds);
    // Steps frames in real time at the target frame rate until `stop` is set.
    void Run(const std::atomic<bool>& stop);
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond);

    // The screen's rectangle, in which root objects are placed.
    Vec2 ScreenSize() const;
    void SetScreenSize(Vec2 size);

    // The platform's word that the application went to the background
    // (true) or came back (false); each change reaches the enabled
    // components through OnApplicationPause, the same word again nothing.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return applicationPaused_; }

    // The root objects of the loaded scene and of those kept across loads,
    // in order; a copy, to walk while objects come and go.
    std::vector<SceneObject*> RootObjects() const;
    // The same into `out` (cleared first), which keeps its storage: the
    // renderer walks the roots every frame without allocating.
    void CollectRootObjects(std::vector<SceneObject*>& out) const;

private:
    friend class BoxCollider2D;
    friend class Component;
    friend class Input;
    friend class ObjectPools;
    friend class Physics2D;
    friend class Routines;
    friend class SceneObject;
    friend class Scenes;
    friend class Tweens;

    // Lifecycle bookkeeping for components and objects.
    void AddToUpdates(Component& component);
    void RemoveFromUpdates(Component& component);
    void QueueStart(Component& component);
    void QueueDestroy(Object& object);
    void RunStarts();
    void RunUpdates(bool late);
    void CompactUpdates();
    void FlushDestroyed();
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    SceneObject& WorldRoot() { return *worldRoot_; }

    std::unique_ptr<SceneObject> worldRoot_;
    std::unique_ptr<Routines> routines_;
    std::unique_ptr<Scenes> scenes_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics2D> physics_;
    std::unique_ptr<ObjectPools> pools_;
    std::vector<Component*> updates_;
    bool updatesHaveHoles_ = false;
    bool applicationPaused_ = false;
    std::vector<Handle<Component>> starting_;
    std::vector<Handle<Component>> startingNow_;
    std::vector<Handle<Object>> destroying_;
    std::vector<Handle<Object>> destroyingNow_;
    int targetFrameRate_ = 60;
};

}  // namespace engine
