#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Fields;
class RectTransform;
class SceneObject;

// Behaviour attached to a scene object. The engine calls it through its
// life, in this order:
//   OnCreate     once, when the object is (or first becomes) active in the
//                hierarchy; fields set by a template are in place by then;
//   OnEnable     each time it becomes active and enabled;
//   OnStart      once, before its first OnUpdate;
//   OnUpdate, OnLateUpdate   every frame while active and enabled;
//   OnDisable    each time it stops being active and enabled;
//   OnDestroy    once, at the end of the frame it was destroyed in, only
//                when OnCreate ran.
// Every call is guarded: a callback that throws is logged and the engine
// goes on. Main thread only.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    RectTransform& Transform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Removes the component at the end of the frame; until then it stays.
    void Destroy();
    // Destroyed, or its object is: gone at the end of the frame.
    bool IsDestroyed() const;

    // Runs the routine on this component up to its first wait; afterwards the
    // frame loop steps it. A routine ends silently when its host is destroyed
    // or its object deactivated; none starts on an inactive object (that is
    // logged and gives the null id).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId routine);
    void StopAllRoutines();

    // The component's settable fields, by name, for templates and clones.
    // Derived classes list their base's first, then their own.
    virtual void DescribeFields(Fields& fields);

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application went to the background (true) or came back (false):
    // every enabled component hears each change.
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class Routines;

    // Steps of the life cycle, each guarded and run at most as often as the
    // rules above allow.
    void Activate();
    void Deactivate();
    void Start();
    void Update();
    void LateUpdate();
    void ApplicationPause(bool paused);
    void Finish();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool waitingForStart_ = false;
    bool destroyRequested_ = false;
    std::size_t updateSlot_ = kNoSlot;
    std::uint32_t routineCount_ = 0;

    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine
