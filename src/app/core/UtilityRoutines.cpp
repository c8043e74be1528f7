/*
 * Wraps each delayed call in a coroutine that holds its own callback, so the callback outlives the
 * function that asked for it, and starts that coroutine on the host component.
 */
#include "app/core/UtilityRoutines.h"

#include <utility>

namespace Utility {

namespace {

engine::Routine AfterSeconds(float time, RunCallback callback) {
    co_await engine::WaitSeconds{time};
    callback();
}

engine::Routine AfterFrames(int frames, RunCallback callback) {
    co_await engine::WaitFrames{frames};
    callback();
}

engine::Routine PlayThenCall(engine::Handle<engine::Animator> animator, std::string name, RunCallback callback) {
    animator->Play(name, 0);
    co_await engine::WaitFrames{2};
    for (;;) {
        // The animator may be gone after a wait, so the handle is tested anew before each reading
        // of its time.
        if (!animator) co_return;
        if (animator->NormalizedTime() >= 0.99f) break;
        co_await engine::WaitFrames{1};
    }
    if (callback) callback();
}

}  // namespace

engine::RoutineId PlayAndThen(engine::Component& host, engine::Animator& animator, std::string name,
                              RunCallback callback) {
    return host.StartRoutine(PlayThenCall(engine::Handle<engine::Animator>(animator), std::move(name), std::move(callback)));
}

engine::RoutineId Run(engine::Component& host, RunCallback callback, float time) {
    return host.StartRoutine(AfterSeconds(time, std::move(callback)));
}

engine::RoutineId RunAfterFrame(engine::Component* host, RunCallback callback, int frames) {
    if (host == nullptr || !host->IsActiveAndEnabled()) return 0;
    // This call runs inside the caller's own call, so its effects are already in place on return;
    // 0 here means nothing is left waiting.
    if (frames <= 0) {
        callback();
        return 0;
    }
    return host->StartRoutine(AfterFrames(frames, std::move(callback)));
}

}  // namespace Utility
