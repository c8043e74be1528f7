#pragma once

#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Routine.h"

// Frame-stepped calls on a host component. Each ends silently, without
// calling back, when its host is destroyed or deactivated.
namespace Utility {

using RunCallback = std::function<void()>;

// Calls back after `time` seconds of game time, and never before the next
// frame, even for 0. An inactive host starts nothing (the engine logs it) and
// gives the null id.
engine::RoutineId Run(engine::Component& host, RunCallback callback, float time);

// Calls back once `frames` frames have passed; 0 or less calls back at once,
// before this returns, and gives the null id. A missing, inactive or disabled
// host starts nothing and gives the null id.
engine::RoutineId RunAfterFrame(engine::Component* host, RunCallback callback, int frames);

// Plays `name` on the animator from its start, then calls back (when set)
// at the first frame, from the second after this call on, in which the
// normalised time of the animator's state has reached 0.99, whichever
// state that is by then. A state of no length calls back in that second
// frame. An animator that goes meanwhile ends the wait without calling back.
engine::RoutineId PlayAndThen(engine::Component& host, engine::Animator& animator, std::string name,
                              RunCallback callback);

}  // namespace Utility
