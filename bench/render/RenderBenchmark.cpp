#include <benchmark/benchmark.h>

#include <cstdlib>

#include "AllocationCounter.h"
#include "LobbyFrame.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SceneRenderer.h"

namespace {

// One lobby frame drawn by the software renderer into memory, after a first
// frame has rasterised the labels and uploaded the pictures: the time a
// frame takes, and the heap allocations one makes (zero once steady).
void BM_LobbyFrame(benchmark::State& state) {
    engine::Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
    engine::Engine engine;
    auto target = engine::platform::Offscreen::Make(720, 1280);
    if (!target) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    engine::platform::Fonts fonts;
    engine::platform::SceneRenderer renderer(target->Renderer(), fonts);
    BuildLobbyFrame(fonts);
    renderer.Draw(engine);
    renderer.Draw(engine);
    // LOBBY_SHOT=file.png keeps a picture of the frame, to look at.
    if (const char* shot = std::getenv("LOBBY_SHOT")) target->SavePng(shot);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        renderer.Draw(engine);
        allocations += AllocationCount() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["rasterisations"] = static_cast<double>(renderer.Rasterisations());
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
