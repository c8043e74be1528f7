#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Routine.h"

// Delayed calls and frame-stepped routines for code that has no scene object
// of its own. They run on a host object named "CoroutineManager" that is made
// on first use in the current scene and goes with it: a scene change drops
// every call still pending, and the next use makes a new host in the new
// scene. Main thread only.
class CoroutineManager : public engine::Component {
public:
    using Callback = std::function<void()>;

    // The host, made when there is none.
    static CoroutineManager& Get();

    static void Perform(engine::Routine routine);

    // Calls `callback` once after `delay` seconds of game time; a delay of
    // zero or less calls it at once, before this returns.
    static void PerformWithDelay(Callback callback, float delay);

    // Like PerformWithDelay, but cancellable by the id returned: 1 for the
    // first timeout of the process, then 2 and so on, never reused. A delay of
    // zero or less calls at once and gives -1, using up no id.
    static std::int64_t SetTimeout(Callback callback, float delay);
    // Cancels a timeout that has not run; any other id changes nothing.
    static void ClearTimeout(std::int64_t id);
    // Whether the timeout is still waiting: an id is forgotten once its call
    // has run, was cleared or was dropped with its scene.
    static bool IsTimeoutPending(std::int64_t id);

    // Calls back in the first frame, from the next one on, in which the clip
    // player plays nothing, so never before the next frame.
    static void WaitForAnimation(engine::Animation& animation, Callback callback);
    // Calls back in the first frame, from the next one on, in which the
    // animator's current state is `state` (compared by name hash); it waits
    // without limit while the animator is in any other state.
    // A component that goes meanwhile ends either wait without calling back.
    static void WaitForState(engine::Animator& animator, const std::string& state, Callback callback);

protected:
    void OnDestroy() override;

private:
    static engine::Routine DelayedCall(float delay, Callback callback);
    static engine::Routine AnimationEnd(engine::Handle<engine::Animation> animation, Callback callback);
    static engine::Routine StateReached(engine::Handle<engine::Animator> animator, std::uint32_t state, Callback callback);
};
