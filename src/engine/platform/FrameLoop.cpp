#include "engine/platform/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/platform/Window.h"
#include "engine/widgets/TextLayout.h"

namespace engine::platform {

namespace {

// A frame that took longer (a debugger stop, a dragged window) counts as this.
constexpr float kLongestFrame = 0.25f;

}  // namespace

void RunWindowed(Engine& engine, Window& window, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    Fonts fonts;
    TextMetrics::Install(&fonts);
    SceneRenderer renderer(window.Renderer(), fonts);
    auto last = Clock::now();
    auto next = last;
    while (!stop.load() && window.PumpEvents()) {
        const auto now = Clock::now();
        const float delta = std::chrono::duration<float>(now - last).count();
        last = now;
        engine.Step(std::min(delta, kLongestFrame));
        // A frame like the last is not drawn again: an idle screen costs
        // (almost) nothing, and a change still shows in the frame it is made.
        bool drawn = true;
        if (window.TakeExposed()) {
            renderer.Draw(engine);
        } else {
            drawn = renderer.DrawIfChanged(engine);
        }
        if (drawn) window.Present();
        if (drawn && window.HasVsync()) continue;
        const auto frame =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / engine.TargetFrameRate()));
        next += frame;
        if (next < Clock::now() - frame) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    TextMetrics::Install(nullptr);
}

}  // namespace engine::platform
