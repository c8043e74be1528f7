#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Engine.h"

namespace test_support {

// Takes steps in real time, so that sockets and transfers can answer, until
// the condition holds; false after 5 s.
inline bool StepsUntil(const std::function<void()>& step, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Frames of a sixtieth of a second until the condition holds.
inline bool FramesUntil(engine::Engine& engine, const std::function<bool()>& condition) {
    return StepsUntil([&engine] { engine.Step(1.0f / 60); }, condition);
}

}  // namespace test_support
