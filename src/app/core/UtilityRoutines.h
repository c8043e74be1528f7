#pragma once

#include <functional>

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

}  // namespace Utility
