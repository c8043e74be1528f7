/*
 * Keeps the game's frame clock and reads the wall and monotonic clocks, either of which a caller
 * can replace. BeginFrame advances scaled and unscaled time together, and the getters read what it
 * last stored. Frame values are separate atomics, while the replaceable sources share one mutex.
 */
#include "engine/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace engine {

namespace {

// Each value is atomic by itself, but not the set: a reader on another thread during BeginFrame
// may see the new delta with the old total.
struct GameClock {
    std::atomic<double> scaled{0};
    std::atomic<double> unscaled{0};
    std::atomic<float> scaledDelta{0};
    std::atomic<float> unscaledDelta{0};
    std::atomic<float> scale{1};
    std::atomic<int> frames{0};
};

GameClock& Game() {
    static GameClock clock;
    return clock;
}

struct Sources {
    std::mutex mutex;
    Time::Source wall;
    Time::Source monotonic;
};

Sources& ClockSources() {
    static Sources sources;
    return sources;
}

double SystemWallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemMonotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Returns the former source so that the caller can put it back; an empty one means the system
// clock.
Time::Source Swap(Time::Source& slot, Time::Source source) {
    std::lock_guard lock(ClockSources().mutex);
    Time::Source previous = std::move(slot);
    slot = std::move(source);
    return previous;
}

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

float Time::GameTime() { return static_cast<float>(Game().scaled.load(kRelaxed)); }
float Time::DeltaTime() { return Game().scaledDelta.load(kRelaxed); }
float Time::UnscaledTime() { return static_cast<float>(Game().unscaled.load(kRelaxed)); }
float Time::UnscaledDeltaTime() { return Game().unscaledDelta.load(kRelaxed); }
float Time::TimeScale() { return Game().scale.load(kRelaxed); }
// Negative scales become 0, so scaled time can stop but not run backwards.
void Time::SetTimeScale(float scale) { Game().scale.store(std::max(scale, 0.0f), kRelaxed); }
int Time::FrameCount() { return Game().frames.load(kRelaxed); }

double Time::WallClock() {
    std::lock_guard lock(ClockSources().mutex);
    // The source runs with the mutex held, so it must not call WallClock, Monotonic or either
    // setter: std::mutex is not recursive.
    return ClockSources().wall ? ClockSources().wall() : SystemWallClock();
}

double Time::Monotonic() {
    std::lock_guard lock(ClockSources().mutex);
    return ClockSources().monotonic ? ClockSources().monotonic() : SystemMonotonic();
}

Time::Source Time::SetWallClock(Source source) { return Swap(ClockSources().wall, std::move(source)); }
Time::Source Time::SetMonotonicClock(Source source) { return Swap(ClockSources().monotonic, std::move(source)); }

// A delta of 0.5 at scale 0.5 adds 0.5 to unscaled and 0.25 to scaled time. The totals are loaded
// and stored in separate steps, so calls must not overlap.
void Time::BeginFrame(float unscaledDelta) {
    GameClock& clock = Game();
    const float real = std::max(unscaledDelta, 0.0f);
    const float scaled = real * clock.scale.load(kRelaxed);
    clock.unscaledDelta.store(real, kRelaxed);
    clock.scaledDelta.store(scaled, kRelaxed);
    // Accumulated in double so that long sessions do not lose small frames.
    clock.unscaled.store(clock.unscaled.load(kRelaxed) + real, kRelaxed);
    clock.scaled.store(clock.scaled.load(kRelaxed) + scaled, kRelaxed);
    clock.frames.fetch_add(1, kRelaxed);
}

// Restores the scale to 1 as well, but leaves replaced clock sources in place.
void Time::Reset() {
    GameClock& clock = Game();
    clock.scaled.store(0, kRelaxed);
    clock.unscaled.store(0, kRelaxed);
    clock.scaledDelta.store(0, kRelaxed);
    clock.unscaledDelta.store(0, kRelaxed);
    clock.scale.store(1, kRelaxed);
    clock.frames.store(0, kRelaxed);
}

}  // namespace engine
