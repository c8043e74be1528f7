/*
 * Checks coroutines that a component starts and that the engine resumes frame by frame. A routine
 * runs at once up to its first real wait, then continues when its time, frame count, condition,
 * operation or end of frame comes. It ends by finishing, by being stopped, by throwing, or with
 * the deactivation or destruction of its host. Tests note the frame numbers at which steps run and
 * use a marker inside the coroutine to see when it is destroyed.
 */
#include "engine/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {

using testing::EngineTest;

class Host : public Component {};

// Notes in `ended` when the routine's frame is destroyed, however it ends.
struct EndMarker {
    // Refers to a flag in the test, which must outlive the routine.
    bool& ended;
    ~EndMarker() { ended = true; }
};

class RoutineTest : public EngineTest {
protected:
    Host& host_ = SceneObject::Create("Host").AddComponent<Host>();
    std::vector<int> frames_;
};

// The vector is passed by reference and the coroutine keeps only that reference, so the caller's
// vector must live until the routine ends.
Routine AfterSeconds(float seconds, std::vector<int>& frames) {
    co_await WaitSeconds{seconds};
    frames.push_back(Time::FrameCount());
}

Routine AfterFrames(int count, std::vector<int>& frames) {
    co_await WaitFrames{count};
    frames.push_back(Time::FrameCount());
}

TEST_F(RoutineTest, WaitsForSecondsOfScaledGameTimeAndAtLeastOneFrame) {
    host_.StartRoutine(AfterSeconds(0, frames_));
    host_.StartRoutine(AfterSeconds(0.5f, frames_));
    EXPECT_TRUE(frames_.empty());
    Frame();
    EXPECT_EQ(frames_, (std::vector<int>{1}));
    Time::SetTimeScale(0);
    Frame(60);
    EXPECT_EQ(frames_.size(), 1u);  // the game clock stood still
    Time::SetTimeScale(1);
    // Game time moves in frame 1, stands still in frames 2 to 61 and moves again from 62. With
    // steps of 1/60 second, 0.5 seconds need 30 moving frames: frame 1 and the 29 from 62 to 90,
    // hence 90.
    Frame(30);
    EXPECT_EQ(frames_, (std::vector<int>{1, 90}));
}

TEST_F(RoutineTest, WaitsForFramesCountingFromTheFrameOfTheCall) {
    Frame();
    host_.StartRoutine(AfterFrames(2, frames_));
    host_.StartRoutine(AfterFrames(0, frames_));
    EXPECT_EQ(frames_, (std::vector<int>{1}));  // no frames to wait: at once
    // Started in frame 1, the wait of two frames ends in frame 3; the third frame run here shows
    // that nothing follows.
    Frame(3);
    EXPECT_EQ(frames_, (std::vector<int>{1, 3}));
}

TEST_F(RoutineTest, WaitsForAConditionAnOperationAndTheEndOfTheFrame) {
    bool ready = true;
    auto operation = std::make_shared<AsyncOperation>();
    std::vector<std::string> steps;
    // The lambda captures nothing and gets its data as parameters, because the closure is a
    // temporary that is gone before the routine resumes, while parameters live in the coroutine's
    // frame.
    host_.StartRoutine([](bool& ready, std::shared_ptr<AsyncOperation> operation, std::vector<std::string>& steps) -> Routine {
        co_await WaitUntil{[&] { return ready; }};
        steps.push_back("condition " + std::to_string(Time::FrameCount()));
        co_await WaitFor{operation};
        steps.push_back("operation " + std::to_string(Time::FrameCount()));
        co_await WaitForEndOfFrame{};
        steps.push_back("end of frame " + std::to_string(Time::FrameCount()));
    }(ready, operation, steps));

    Frame();  // a condition that already holds still waits for the next frame
    EXPECT_EQ(steps, (std::vector<std::string>{"condition 1"}));
    Frame(2);
    // Finished between frames 3 and 4, so the routine sees it in frame 4 and then reaches the end
    // of that same frame.
    operation->Finish();
    Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"condition 1", "operation 4", "end of frame 4"}));
}

TEST_F(RoutineTest, EndOfFrameComesAfterEveryLateUpdate) {
    SceneObject::Create("Recorded").AddComponent<testing::Recorder>(journal_, "r");
    host_.StartRoutine([](std::vector<std::string>& journal) -> Routine {
        co_await WaitForEndOfFrame{};
        journal.push_back("end of frame");
    }(journal_));
    Frame();
    EXPECT_EQ(journal_.back(), "end of frame");
    EXPECT_EQ(journal_[journal_.size() - 2], "r:late");
}

Routine Forever(bool& ended, int& steps) {
    // The loop has no exit, so the marker fires only when the coroutine's frame is destroyed from
    // outside. The wait comes first, so steps counts resumptions and not the start.
    EndMarker marker{ended};
    for (;;) {
        co_await WaitFrames{1};
        ++steps;
    }
}

TEST_F(RoutineTest, ARoutineEndsSilentlyWhenItsHostIsDestroyedOrDeactivated) {
    bool endedWithDestruction = false;
    bool endedWithDeactivation = false;
    int steps = 0;
    host_.StartRoutine(Forever(endedWithDestruction, steps));
    Host& other = SceneObject::Create("Other").AddComponent<Host>();
    other.StartRoutine(Forever(endedWithDeactivation, steps));
    Frame();
    EXPECT_EQ(steps, 2);

    // Destruction is deferred and lets this routine run once more, raising steps from 2 to 3,
    // whereas deactivation ends the other one within the call.
    host_.Owner().Destroy();
    other.Owner().SetActive(false);
    EXPECT_TRUE(endedWithDeactivation);  // at once: it never runs while inactive
    Frame();
    EXPECT_TRUE(endedWithDestruction);
    EXPECT_EQ(steps, 3);  // the destroyed host's routine still ran in its last frame
    Frame(2);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(Routines::Get().Count(), 0u);

    other.Owner().SetActive(true);
    Frame();
    EXPECT_EQ(steps, 3);  // reactivation does not bring it back
}

TEST_F(RoutineTest, NoRoutineStartsOnAnInactiveHost) {
    LogCapture log;
    host_.Owner().SetActive(false);
    // An id of 0 means that no routine was started. With a wait of 0 frames the body would have
    // noted a frame at once, so the empty list shows that it did not run.
    EXPECT_EQ(host_.StartRoutine(AfterFrames(0, frames_)), 0u);
    EXPECT_TRUE(frames_.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot start a routine on 'Host'"));
}

TEST_F(RoutineTest, RoutinesStopThemselvesAndEachOtherSafely) {
    bool victimEnded = false;
    int steps = 0;
    const RoutineId victim = host_.StartRoutine(Forever(victimEnded, steps));
    RoutineId self = 0;
    bool selfEnded = false;
    // The routine's own id is known only once StartRoutine has returned, so it is passed by
    // reference and read after the first wait. Stopping itself does not cut off the running code:
    // the routine ends at its next wait and does not resume.
    self = host_.StartRoutine([](Host& host, RoutineId victim, RoutineId& self, bool& ended) -> Routine {
        EndMarker marker{ended};
        co_await WaitFrames{1};
        host.StopRoutine(victim);
        host.StopRoutine(self);
        co_await WaitFrames{1};
        ADD_FAILURE() << "a stopped routine went on";
    }(host_, victim, self, selfEnded));

    Frame(3);
    EXPECT_TRUE(victimEnded);
    EXPECT_TRUE(selfEnded);
    EXPECT_FALSE(Routines::Get().IsRunning(self));
    // Whether the victim still gets its step in the frame in which it is stopped is left open, so
    // 0 and 1 are both accepted.
    EXPECT_LE(steps, 1);
}

TEST_F(RoutineTest, AConditionThatDeactivatesItsHostEndsItsRoutineSilently) {
    bool ended = false;
    bool resumed = false;
    host_.StartRoutine([](SceneObject& object, bool& ended, bool& resumed) -> Routine {
        EndMarker marker{ended};
        // The condition ends its own routine while it is being checked and then reports true. That
        // answer must not resume the coroutine.
        co_await WaitUntil{[&object] {
            object.SetActive(false);
            return true;
        }};
        resumed = true;
    }(host_.Owner(), ended, resumed));

    Frame(2);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(Routines::Get().Count(), 0u);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    LogCapture log;
    host_.StartRoutine([]() -> Routine {
        // Waits first, so the exception comes out while the engine resumes the routine during a
        // frame and not inside StartRoutine.
        co_await WaitFrames{1};
        throw std::runtime_error("bad step");
    }());
    Frame(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine failed: bad step"));
    EXPECT_EQ(Routines::Get().Count(), 0u);
}

}  // namespace
}  // namespace engine
