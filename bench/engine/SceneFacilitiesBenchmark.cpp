/*
 * Runs a scene of pulsing panels, looping particle systems and a busy object pool, and fails if a
 * frame allocates memory once the scene has settled. A driver component makes the load: in its
 * update it empties and refills the pool and sends triggers to some of the panels. The benchmark
 * builds the scene, hands the driver its pool, list and animators, and steps the engine through a
 * warm-up. It then compares the allocation count before and after the timed steps.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/ObjectPool.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/WidgetTypes.h"

namespace {

constexpr int kAnimators = 200;
constexpr int kParticleSystems = 50;
constexpr int kPooled = 500;

// A panel that pulses while shown and is hidden and shown by triggers, as
// the screens' panels are.
std::shared_ptr<const engine::AnimatorController> PanelController() {
    return engine::AnimatorController::Parse(R"({"entry": "Shown",
        "parameters": {"Show": "trigger", "Hide": "trigger"},
        "states": [{"name": "Shown", "length": 0.5, "loop": true,
                    "effects": [{"path": "Panel", "active": true}, {"path": ".", "alpha": [0.5, 1]}]},
                   {"name": "Hidden", "length": 0.2, "effects": [{"path": "Panel", "active": false}]}],
        "transitions": [{"from": "Shown", "to": "Hidden", "conditions": [{"parameter": "Hide"}]},
                        {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "Show"}]}]})",
                                             "Panel");
}

// Every frame: takes every pooled object out under the list and returns
// them all, last to first; flips a tenth of the panels between shown and hidden.
class Driver : public engine::Component {
public:
    engine::ObjectPool* pool = nullptr;
    engine::SceneObject* list = nullptr;
    std::vector<engine::Animator*> animators;

protected:
    void OnUpdate() override {
        for (int i = 0; i < kPooled; ++i) taken_[static_cast<std::size_t>(i)] = &pool->Take(list);
        // Last to first, as a list gives its cells back.
        for (auto object = taken_.rbegin(); object != taken_.rend(); ++object) pool->Return(**object);
        // Starts at the frame's last digit and goes up by ten, so with 200 panels 20 get a
        // trigger. Panel 3 gets Hide in frame 3, Show in frame 13 and Hide again in frame 23.
        for (std::size_t i = frame_ % 10; i < animators.size(); i += 10) {
            animators[i]->SetTrigger(frame_ % 20 < 10 ? "Hide" : "Show");
        }
        ++frame_;
    }

private:
    // Sized once here, so the update overwrites the slots and the vector never grows while frames
    // are measured.
    std::vector<engine::SceneObject*> taken_ = std::vector<engine::SceneObject*>(kPooled);
    std::size_t frame_ = 0;
};

void BM_FrameWithAnimatorsParticlesAndPools(benchmark::State& state) {
    engine::RegisterWidgetTypes();
    engine::Engine engine;
    const auto controller = PanelController();
    engine::SceneObject& screen = engine::SceneObject::Create("Screen");
    Driver& driver = screen.AddComponent<Driver>();
    for (int i = 0; i < kAnimators; ++i) {
        engine::SceneObject& panel = engine::SceneObject::Create("Panel " + std::to_string(i), &screen);
        panel.AddComponent<engine::Image>();
        engine::SceneObject::Create("Panel", &panel);
        engine::Animator& animator = panel.AddComponent<engine::Animator>();
        animator.SetController(controller);
        driver.animators.push_back(&animator);
    }
    for (int i = 0; i < kParticleSystems; ++i) {
        engine::SceneObject& effect = engine::SceneObject::Create("Effect " + std::to_string(i), &screen);
        engine::ParticleSystem& particles = effect.AddComponent<engine::ParticleSystem>();
        particles.loop = true;
        particles.duration = 0.5f;
        particles.startLifetime = 1;
        particles.burstCount = 10;
        particles.Play();
    }
    engine::SceneObject& cell = engine::SceneObject::Create("Cell");
    cell.AddComponent<engine::Image>();
    engine::SceneObject::Create("Icon", &cell).AddComponent<engine::Image>();
    // The driver's update uses the pool without a null check, so pool and list must be set before
    // the first step. The pool is filled with as many objects as the driver holds at once.
    driver.pool = &engine::ObjectPools::Get().ForOriginal(cell);
    driver.pool->Prewarm(kPooled);
    driver.list = &engine::SceneObject::Create("List", &screen);
    // Long enough for every particle system to reach its most particles.
    for (int warmUp = 0; warmUp < 240; ++warmUp) engine.Step(1.0f / 60);

    const long before = AllocationCount();
    for (auto _ : state) engine.Step(1.0f / 60);
    // Read before the counters are written, since adding a counter can itself allocate and would
    // be blamed on the frames.
    const long allocated = AllocationCount() - before;

    state.counters["allocations per frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    // Tests the total, not the average: a single allocation in 1,000 frames shows as 0.001 but
    // still fails the run.
    if (allocated > 0) state.SkipWithError("a steady frame allocated");
}
BENCHMARK(BM_FrameWithAnimatorsParticlesAndPools)->Unit(benchmark::kMicrosecond);

}  // namespace
