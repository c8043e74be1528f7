#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Log.h"

namespace engine {

// Runs a callback of game code so that a failure is logged with its context
// and the engine goes on with the next one, as every engine callback must.
template <class Callback>
void Guarded(std::string_view context, Callback&& callback) {
    try {
        std::forward<Callback>(callback)();
    } catch (const std::exception& error) {
        Log::Error(std::string(context) + " failed: " + error.what());
    } catch (...) {
        Log::Error(std::string(context) + " failed");
    }
}

}  // namespace engine
