/*
 * Times one engine frame over ten thousand scene objects and fails if the steady frames allocate.
 * A tenth of the objects carry a component that turns them, and another tenth are scaled by
 * endless tweens. Warm-up frames come first, so that only the settled state is measured.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"

namespace {

class Spinner : public engine::Component {
protected:
    void OnUpdate() override { Transform().SetRotation(Transform().Rotation() + 1); }
    void OnLateUpdate() override { benchmark::DoNotOptimize(Transform().LocalPosition()); }
};

constexpr int kObjects = 10'000;
constexpr int kComponents = 1'000;
constexpr int kTweens = 1'000;
constexpr int kChildrenPerRoot = 99;

// 100 roots of 99 children each; every tenth object spins, every tenth
// (shifted by five) pulses through a tween that never ends.
void BM_FrameOverTenThousandObjects(benchmark::State& state) {
    engine::Engine engine;
    engine::SceneObject* root = nullptr;
    for (int i = 0; i < kObjects; ++i) {
        // Every index divisible by 100 makes a new root and the next 99 become its children:
        // object 250 hangs under root 200. Index 0 is a root, so no child is created with a null
        // parent.
        engine::SceneObject& object =
            i % (kChildrenPerRoot + 1) == 0 ? (root = &engine::SceneObject::Create("Root " + std::to_string(i)), *root)
                                            : engine::SceneObject::Create("Object " + std::to_string(i), root);
        if (i % (kObjects / kComponents) == 0) object.AddComponent<Spinner>();
        if (i % (kObjects / kTweens) == 5) {
            // Durations run from 0.5 to 1.1 s, so the tweens do not all turn round in the same
            // frame.
            engine::Tweens::Get()
                .Scale(object, {2, 2, 1}, 0.5f + static_cast<float>(i % 7) / 10)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::InOutSine);
        }
    }
    for (int warmUp = 0; warmUp < 10; ++warmUp) engine.Step(1.0f / 60);

    const long before = AllocationCount();
    for (auto _ : state) engine.Step(1.0f / 60);
    const long allocated = AllocationCount() - before;

    state.counters["allocations per frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.counters["tweens"] = static_cast<double>(engine::Tweens::Get().Count());
    if (allocated > 0) state.SkipWithError("a steady frame allocated");
}
BENCHMARK(BM_FrameOverTenThousandObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
