/*
 * Feeds Time frames of chosen lengths and compares its totals, last deltas and frame count with
 * sums worked out by hand. That state is static, so the fixture resets it around each test. The
 * wall and monotonic clocks are tried with constant sources first, then with the sources these
 * replaced.
 */
#include "engine/Time.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
};

TEST_F(TimeTest, TimeScaleSlowsOnlyTheGameClock) {
    Time::BeginFrame(0.5f);
    Time::SetTimeScale(0.5f);
    Time::BeginFrame(1.0f);
    Time::SetTimeScale(0);
    // Game time is 0.5 * 1 + 1.0 * 0.5 = 1.0 by now; at scale 0 this frame adds nothing to it,
    // while unscaled time goes from 1.5 to 2.5.
    Time::BeginFrame(1.0f);

    EXPECT_EQ(Time::FrameCount(), 3);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 2.5f);
    EXPECT_FLOAT_EQ(Time::GameTime(), 1.0f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f);
}

TEST_F(TimeTest, NegativeScalesAndFramesNeverRunTheClockBackwards) {
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::TimeScale(), 0);
    Time::SetTimeScale(1);
    Time::BeginFrame(1);
    Time::BeginFrame(-5);
    EXPECT_FLOAT_EQ(Time::GameTime(), 1);
    EXPECT_EQ(Time::FrameCount(), 2);
}

TEST_F(TimeTest, ManySmallFramesAddUpWithoutDrift) {
    // 36000 frames make 600 s. A plain float sum would round each step and end about 0.1 s off.
    for (int i = 0; i < 60 * 60 * 10; ++i) Time::BeginFrame(1.0f / 60);
    EXPECT_NEAR(Time::GameTime(), 600.0f, 1e-3f);
}

TEST_F(TimeTest, WallAndMonotonicClocksTakeInjectedSourcesAndRestoreTheSystemOnes) {
    Time::Source previousWall = Time::SetWallClock([] { return 1'700'000'000.25; });
    Time::Source previousMonotonic = Time::SetMonotonicClock([] { return 42.0; });
    EXPECT_DOUBLE_EQ(Time::WallClock(), 1'700'000'000.25);
    EXPECT_DOUBLE_EQ(Time::Monotonic(), 42.0);
    Time::SetWallClock(std::move(previousWall));
    Time::SetMonotonicClock(std::move(previousMonotonic));

    EXPECT_GT(Time::WallClock(), 1'600'000'000.0);  // a real Unix time, in seconds
    const double before = Time::Monotonic();
    EXPECT_GE(Time::Monotonic(), before);
}

}  // namespace
}  // namespace engine
