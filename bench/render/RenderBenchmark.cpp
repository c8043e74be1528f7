#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "AllocationCounter.h"
#include "LobbyFrame.h"
#include "MatchFrame.h"
#include "TemplateScreens.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SceneRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The least any frame with a background and one overlay costs: the target
// filled with an opaque rectangle, then one full-screen copy of a picture
// blended over it.
class Floor {
public:
    explicit Floor(SDL_Renderer& renderer) : renderer_(renderer) {
        overlay_ = SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
        std::vector<Uint32> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | static_cast<Uint32>(i * 2654435761u >> 8 & 0xFFFFFF);
        SDL_UpdateTexture(overlay_, nullptr, pixels.data(), kWidth * 4);
        SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
    }
    ~Floor() { SDL_DestroyTexture(overlay_); }

    void Draw() {
        SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(&renderer_, 20, 24, 30, 255);
        SDL_RenderFillRect(&renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(&renderer_, overlay_, nullptr, nullptr);
        SDL_RenderFlush(&renderer_);
    }
    // The median of a few floors, for the ratios.
    double Measure() {
        std::vector<double> times;
        for (int i = 0; i < 41; ++i) {
            const auto start = Clock::now();
            Draw();
            times.push_back(Milliseconds(Clock::now() - start));
        }
        std::nth_element(times.begin(), times.begin() + 20, times.end());
        return times[20];
    }

private:
    SDL_Renderer& renderer_;
    SDL_Texture* overlay_ = nullptr;
};

// A scene drawn by the software renderer into memory, after the frames of
// two label lives and a clean-up have rasterised the labels, uploaded and
// scaled the pictures: the time a frame
// takes, in ms and against the floor measured beside it, and the heap
// allocations and rasterisations one makes (zero once steady).
void DrawFrames(benchmark::State& state, const std::function<void(engine::platform::Fonts&)>& build,
                const std::function<void()>& step, const char* shotVariable) {
    engine::Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
    engine::Engine engine;
    engine.SetScreenSize({kWidth, kHeight});
    auto target = engine::platform::Offscreen::Make(kWidth, kHeight);
    if (!target) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    engine::platform::Fonts fonts;
    engine::platform::SceneRenderer renderer(target->Renderer(), fonts);
    build(fonts);
    for (int i = 0; i < 150; ++i) {
        if (step) step();
        renderer.Draw(engine);
    }
    // e.g. LOBBY_SHOT=file.png keeps a picture of the frame, to look at.
    if (const char* shot = std::getenv(shotVariable)) target->SavePng(shot);
    const double floor = Floor(target->Renderer()).Measure();
    const std::uint64_t rasterisedBefore = renderer.Rasterisations();
    const std::uint64_t scaledBefore = renderer.Scaled().Made();
    long allocations = 0;
    long frames = 0;
    Clock::duration drawing{};
    for (auto _ : state) {
        if (step) step();
        const long before = AllocationCount();
        const auto start = Clock::now();
        renderer.Draw(engine);
        SDL_RenderFlush(&target->Renderer());
        drawing += Clock::now() - start;
        allocations += AllocationCount() - before;
        ++frames;
    }
    const double frame = Milliseconds(drawing) / static_cast<double>(frames);
    state.counters["frame_ms"] = frame;
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = frame / floor;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["rasterisations_per_frame"] =
        static_cast<double>(renderer.Rasterisations() - rasterisedBefore) / static_cast<double>(frames);
    state.counters["rasterisations"] = static_cast<double>(renderer.Rasterisations());
    state.counters["scaled_per_frame"] =
        static_cast<double>(renderer.Scaled().Made() - scaledBefore) / static_cast<double>(frames);
}

void BM_Floor(benchmark::State& state) {
    auto target = engine::platform::Offscreen::Make(kWidth, kHeight);
    if (!target) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    Floor floor(target->Renderer());
    for (auto _ : state) floor.Draw();
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

void BM_LobbyFrame(benchmark::State& state) {
    DrawFrames(state, [](engine::platform::Fonts& fonts) { BuildLobbyFrame(fonts); }, {}, "LOBBY_SHOT");
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMillisecond);

// The match moves on between frames, as it does in play.
void BM_MatchFrameDrawn(benchmark::State& state) {
    std::unique_ptr<MatchFrame> match;
    DrawFrames(
        state, [&match](engine::platform::Fonts& fonts) { match = std::make_unique<MatchFrame>(fonts); },
        [&match] { match->Step(); }, "MATCH_SHOT");
}
BENCHMARK(BM_MatchFrameDrawn)->Unit(benchmark::kMillisecond);

// The lobby's home page as the game's templates lay it out.
void BM_LobbyHomeFromTemplates(benchmark::State& state) {
    DrawFrames(state, [](engine::platform::Fonts&) { BuildLobbyHomeFromTemplates(); }, {}, "HOME_SHOT");
}
BENCHMARK(BM_LobbyHomeFromTemplates)->Unit(benchmark::kMillisecond);

void BM_ResultPopupOverLobby(benchmark::State& state) {
    DrawFrames(
        state, [](engine::platform::Fonts&) { OpenResultWithStatistics(BuildLobbyHomeFromTemplates()); }, {}, "POPUP_SHOT");
}
BENCHMARK(BM_ResultPopupOverLobby)->Unit(benchmark::kMillisecond);

}  // namespace
