/*
 * Times the delivery of one packet event to 1, 8 or 32 listeners, and the formatting of a short
 * text from three integers and a word.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/core/EventPublisher.h"
#include "app/core/UtilityFormat.h"

namespace {

class Counter : public EventListener {
public:
    void HandleEvent(GameEvent& e) override { count += e.args[0].has_value() ? 1 : 0; }
    long count = 0;
};

// A scene, a popup and a few panels listening while packets arrive.
void BM_DispatchPacketToListeners(benchmark::State& state) {
    EventPublisher publisher;
    // Each listener is its own heap object, because the publisher is given a reference and a
    // growing vector would otherwise move it.
    std::vector<std::unique_ptr<Counter>> listeners;
    for (int i = 0; i < state.range(0); ++i) {
        listeners.push_back(std::make_unique<Counter>());
        publisher.AddListener(*listeners.back());
    }
    const auto packet = std::make_shared<int>(7);
    for (auto _ : state) publisher.DispatchEvent(GameEventType::SOCKET_GOT_PACKET, packet);
    // front() needs at least one listener; the smallest registered argument is 1.
    benchmark::DoNotOptimize(listeners.front()->count);
}
BENCHMARK(BM_DispatchPacketToListeners)->Arg(1)->Arg(8)->Arg(32);

void BM_FormatDisplayText(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utility::SFormat("{0:n0} / {1:00}:{2:D2} {3}", 1234567, 5, 9, "left"));
    }
}
BENCHMARK(BM_FormatDisplayText);

}  // namespace
