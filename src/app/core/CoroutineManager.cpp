/*
 * Runs delayed calls and per-frame waits as routines on one host component, which Get creates on
 * demand. Timeouts are also recorded by id in a process-wide map, and that record decides whether
 * a callback may still run. It is removed when the call runs, when ClearTimeout is called or when
 * the host is destroyed.
 */
#include "app/core/CoroutineManager.h"

#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace {

// Ties a timeout to the host it runs on, so that OnDestroy can find it, and to the routine that
// ClearTimeout has to stop.
struct PendingTimeout {
    engine::ObjectId host;
    engine::RoutineId routine;
};

// Process-wide, across scene loads.
struct State {
    engine::Handle<CoroutineManager> mSingleton;
    std::unordered_map<std::int64_t, PendingTimeout> validCoroutines;
    std::int64_t ID_GENERATOR = 0;
};

State& TheState() {
    static State state;
    return state;
}

// Below the smallest positive float, that is zero or less, a delay calls at once.
bool CallsAtOnce(float delay) { return delay < std::numeric_limits<float>::denorm_min(); }

}  // namespace

CoroutineManager& CoroutineManager::Get() {
    engine::Handle<CoroutineManager>& singleton = TheState().mSingleton;
    // The handle outlives scenes, so a host already marked destroyed counts as none and is
    // replaced.
    if (!singleton || singleton->IsDestroyed()) {
        singleton = &engine::SceneObject::Create("CoroutineManager").AddComponent<CoroutineManager>();
    }
    return *singleton;
}

void CoroutineManager::Perform(engine::Routine routine) { Get().StartRoutine(std::move(routine)); }

void CoroutineManager::PerformWithDelay(Callback callback, float delay) {
    if (CallsAtOnce(delay)) {
        callback();
        return;
    }
    Perform(DelayedCall(delay, std::move(callback)));
}

std::int64_t CoroutineManager::SetTimeout(Callback callback, float delay) {
    if (CallsAtOnce(delay)) {
        callback();
        return -1;
    }
    State& state = TheState();
    CoroutineManager& host = Get();
    const std::int64_t id = ++state.ID_GENERATOR;
    // Recorded before the routine starts: it runs up to its first wait at once.
    state.validCoroutines[id] = {host.Id(), 0};
    const engine::RoutineId routine = host.StartRoutine(DelayedCall(delay, [id, callback = std::move(callback)] {
        // Erasing comes before the call, so inside the callback the id is no longer pending.
        // Finding nothing to erase means the timeout was cleared or dropped, and the callback is
        // skipped.
        if (TheState().validCoroutines.erase(id) == 0) return;
        callback();
    }));
    // A routine id of 0 is taken as nothing left to wait for, so the record goes; the id returned
    // then reads as not pending.
    if (routine == 0) {
        state.validCoroutines.erase(id);
    } else {
        state.validCoroutines[id].routine = routine;
    }
    return id;
}

void CoroutineManager::ClearTimeout(std::int64_t id) {
    auto& pending = TheState().validCoroutines;
    const auto found = pending.find(id);
    if (found == pending.end()) return;
    // Copied out first, since erasing the entry invalidates the iterator. The -1 of an immediate
    // call is never a key, so it has already returned above.
    const engine::RoutineId routine = found->second.routine;
    pending.erase(found);
    engine::Routines::Get().Stop(routine);
}

bool CoroutineManager::IsTimeoutPending(std::int64_t id) { return TheState().validCoroutines.contains(id); }

void CoroutineManager::OnDestroy() {
    // Filtered by host, because the map is shared and may already hold timeouts of a newer host.
    std::erase_if(TheState().validCoroutines, [this](const auto& entry) { return entry.second.host == Id(); });
}

// Both parameters are taken by value, so they live in the coroutine frame across the wait; a
// reference could dangle by then.
engine::Routine CoroutineManager::DelayedCall(float delay, Callback callback) {
    co_await engine::WaitSeconds{delay};
    callback();
}

void CoroutineManager::WaitForAnimation(engine::Animation& animation, Callback callback) {
    Perform(AnimationEnd(engine::Handle<engine::Animation>(animation), std::move(callback)));
}

void CoroutineManager::WaitForState(engine::Animator& animator, const std::string& state, Callback callback) {
    Perform(StateReached(engine::Handle<engine::Animator>(animator), engine::Animator::StringToHash(state),
                         std::move(callback)));
}

engine::Routine CoroutineManager::AnimationEnd(engine::Handle<engine::Animation> animation, Callback callback) {
    co_await engine::WaitFrames{1};
    for (;;) {
        // Checked after each wait and before the component is used, since it may have been
        // destroyed in between.
        if (!animation || animation->IsDestroyed()) co_return;
        if (!animation->IsPlaying()) break;
        co_await engine::WaitFrames{1};
    }
    callback();
}

engine::Routine CoroutineManager::StateReached(engine::Handle<engine::Animator> animator, std::uint32_t state,
                                               Callback callback) {
    co_await engine::WaitFrames{1};
    for (;;) {
        if (!animator || animator->IsDestroyed()) co_return;
        // Looked at once per frame, so a state entered and left between two checks goes unnoticed.
        if (animator->CurrentState().nameHash == state) break;
        co_await engine::WaitFrames{1};
    }
    callback();
}
