#pragma once

#include <atomic>

namespace engine {
class Engine;
}

namespace engine::platform {

class Window;

// Runs frames until `stop` is set or the window is closed: pump the
// window's events, step the engine by the real time that passed, draw, show
// (a frame no different from the last is neither drawn nor shown). Without
// vsync, or without a frame to show, the loop holds the engine's target
// frame rate itself.
void RunWindowed(Engine& engine, Window& window, const std::atomic<bool>& stop);

}  // namespace engine::platform
