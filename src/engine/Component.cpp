/*
 * Turns changes of a component's enabled flag and its object's active state into life-cycle
 * callbacks, with flags recording which have run. Activate registers the component for updates and
 * queues its start, Deactivate undoes the registration, and Finish closes the life. The flags are
 * set before the callbacks they stand for, so a callback that re-enters these methods does not
 * repeat the step.
 */
#include "engine/Component.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// Runs one life-cycle step of game code: a failure is logged with the step
// and the object, and the engine goes on.
template <class Step>
void Call(const Component& component, const char* step, Step&& run) {
    try {
        run();
    } catch (const std::exception& error) {
        Log::Error(std::string(step) + " of '" + component.Owner().Name() + "' failed: " + error.what());
    } catch (...) {
        Log::Error(std::string(step) + " of '" + component.Owner().Name() + "' failed");
    }
}

}  // namespace

Component::~Component() {
    // Normally both are settled by the destruction step; this covers a
    // component whose object went without one.
    if (updateSlot_ != kNoSlot && Engine::Exists()) Engine::Get().RemoveFromUpdates(*this);
    if (routineCount_ > 0 && Engine::Exists()) Routines::Get().StopAll(*this);
}

RectTransform& Component::Transform() const { return owner_->Transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) {
        Activate();
    } else {
        Deactivate();
    }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_->ActiveInHierarchy(); }

bool Component::IsDestroyed() const { return destroyRequested_ || owner_->IsDestroyed(); }

void Component::Destroy() {
    if (destroyRequested_) return;
    destroyRequested_ = true;
    Engine::Get().QueueDestroy(*this);
}

RoutineId Component::StartRoutine(Routine routine) { return Routines::Get().Start(*this, std::move(routine)); }

void Component::StopRoutine(RoutineId routine) { Routines::Get().Stop(routine); }

void Component::StopAllRoutines() {
    if (routineCount_ > 0) Routines::Get().StopAll(*this);
}

void Component::DescribeFields(Fields&) {}

void Component::Activate() {
    if (!owner_->ActiveInHierarchy()) return;
    // Comes before the enabled test, so a disabled component on an active object still gets its
    // OnCreate.
    if (!created_) {
        created_ = true;
        Call(*this, "OnCreate", [this] { OnCreate(); });
        // OnCreate may have switched the object or the component off.
        if (!owner_->ActiveInHierarchy()) return;
    }
    // OnCreate may have switched the component off and on again, which completes the enabling in a
    // nested call; enableCalled_ then ends the outer one.
    if (!enabled_ || enableCalled_) return;
    enableCalled_ = true;
    Engine& engine = Engine::Get();
    engine.AddToUpdates(*this);
    // Switching off and on again before the start has run must not queue it twice;
    // waitingForStart_ stays set until Start clears it.
    if (!started_ && !waitingForStart_) {
        waitingForStart_ = true;
        engine.QueueStart(*this);
    }
    Call(*this, "OnEnable", [this] { OnEnable(); });
}

void Component::Deactivate() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    Engine::Get().RemoveFromUpdates(*this);
    Call(*this, "OnDisable", [this] { OnDisable(); });
}

void Component::Start() {
    waitingForStart_ = false;
    // When the component was switched off while queued, the start is skipped but started_ stays
    // false, so the next Activate queues it again.
    if (started_ || !enableCalled_) return;
    started_ = true;
    Call(*this, "OnStart", [this] { OnStart(); });
}

void Component::Update() {
    Call(*this, "OnUpdate", [this] { OnUpdate(); });
}

void Component::LateUpdate() {
    Call(*this, "OnLateUpdate", [this] { OnLateUpdate(); });
}

void Component::ApplicationPause(bool paused) {
    Call(*this, "OnApplicationPause", [this, paused] { OnApplicationPause(paused); });
}

void Component::Finish() {
    // Set first so that a Destroy call from OnDisable or OnDestroy returns at once instead of
    // queueing a component already being finished.
    destroyRequested_ = true;
    Deactivate();
    StopAllRoutines();
    if (created_) Call(*this, "OnDestroy", [this] { OnDestroy(); });
}

}  // namespace engine
