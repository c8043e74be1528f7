#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "engine/ComponentTypes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "ui/UIPopup.h"

namespace {

class BenchPopup : public UIPopup {};

// An engine with a current scene and a popup template, the hub's log quiet.
class HubScene {
public:
    HubScene() {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::Preferences::Get().Open(std::filesystem::temp_directory_path() /
                                        ("app_bench_" + std::to_string(::getpid()) + ".json"));
        engine::ComponentTypes::Get().Register<BenchPopup>("BenchPopup");
        prefab_ = engine::Template::Parse(
            R"({"name": "BenchPopup", "components": [{"type": "BenchPopup"}], "children": [{"name": "Contents"}]})",
            "BenchPopup");
        engine::SceneObject& scene = engine::SceneObject::Create("Scene");
        scene.AddComponent<Scene_Base>();
    }
    ~HubScene() { engine::Log::SetSink({}); }

    void Frame() { engine_.Step(1.0f / 60); }
    UIPopup* Show() { return GameManager::Get().ShowPopupWithPrefab(*prefab_); }

private:
    engine::Engine engine_;
    std::shared_ptr<const engine::Template> prefab_;
};

// Opening n popups in one frame and closing them, newest first, in the next:
// the cost of the stack and of the frames that carry the popups' first and
// last steps.
void BM_ShowAndHidePopups(benchmark::State& state) {
    HubScene hub;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<UIPopup*> shown(count);
    for (auto _ : state) {
        for (UIPopup*& popup : shown) popup = hub.Show();
        hub.Frame();
        for (auto popup = shown.rbegin(); popup != shown.rend(); ++popup) (*popup)->Hide();
        hub.Frame();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShowAndHidePopups)->Arg(1000)->Unit(benchmark::kMillisecond);

// A frame with n popups open, where the back key and the lookups walk them.
void BM_FrameWithOpenPopups(benchmark::State& state) {
    HubScene hub;
    for (std::int64_t i = 0; i < state.range(0); ++i) hub.Show();
    hub.Frame();
    GameManager& manager = GameManager::Get();
    for (auto _ : state) {
        hub.Frame();
        benchmark::DoNotOptimize(manager.isPopupOpening());
        benchmark::DoNotOptimize(manager.GetPopup<BenchPopup>());
    }
}
BENCHMARK(BM_FrameWithOpenPopups)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
