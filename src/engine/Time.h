#pragma once

#include <functional>

namespace engine {

// The engine's clocks. The frame loop advances the game clock once per frame;
// the wall and monotonic clocks read the system unless a test puts its own
// source in. Every read is safe from any thread; only the frame loop and tests
// move the game clock.
class Time {
public:
    using Source = std::function<double()>;

    // Scaled game time in seconds since the engine started, as the game code
    // measures delays and time-outs: it stops while the time scale is 0.
    static float GameTime();
    // Scaled length of the current frame in seconds.
    static float DeltaTime();
    static float UnscaledTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    // A negative scale would run the game clock backwards; it is refused as 0.
    static void SetTimeScale(float scale);
    // Frames begun since the engine started; the first frame is 1.
    static int FrameCount();

    // Device time as Unix seconds, the clock compared with the servers'.
    static double WallClock();
    // Seconds from an arbitrary origin that never go back, for measuring spans.
    static double Monotonic();

    // Replace a clock source and return the previous one; an empty source
    // restores the system clock.
    static Source SetWallClock(Source source);
    static Source SetMonotonicClock(Source source);

    // Starts a frame that lasted `unscaledDelta` seconds of real time.
    static void BeginFrame(float unscaledDelta);
    // Back to time 0, frame 0 and scale 1, as a new engine starts.
    static void Reset();
};

}  // namespace engine
