/*
 * Tests delayed calls, cancellable timeouts and waits for animations, which run as routines on a
 * CoroutineManager component. The static calls create their host object on first use in the
 * current scene and lose it, with its pending calls, when the scene changes; the Utility helpers
 * take their host as an argument instead. Tests advance the game clock through Frame in steps of
 * 0.1 s, and callbacks leave a mark in calls_ or a counter, which is then compared.
 */
#include "app/core/CoroutineManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/UtilityRoutines.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"

namespace {

// A fresh engine per test with two scenes, stepped at 10 frames per second.
class CoroutineManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Scene_Login", "Scene_Lobby"}) engine::Scenes::Get().Register(name, [] {});
        engine::Scenes::Get().Load("Scene_Login");
        Frame();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine_.Step(0.1f);
    }
    void LoadScene(const char* name) {
        engine::Scenes::Get().Load(name);
        Frame();
    }
    std::size_t HostCount() const {
        std::size_t count = 0;
        for (engine::SceneObject* root : engine_.RootObjects()) {
            // A CoroutineManager put on an object with another name, as in the RunAfterFrame test,
            // is not counted.
            count += root->Name() == "CoroutineManager" && root->GetComponent<CoroutineManager>() ? 1 : 0;
        }
        return count;
    }

    engine::Engine engine_;
    std::vector<std::string> calls_;
};

TEST_F(CoroutineManagerTest, DelayedCallsRunOnceTheirGameTimeHasPassed) {
    // The delays lie between frame times, so rounding in the summed 0.1 steps cannot shift the
    // result: 0.25 falls due on the third frame and 0.45 on the fifth.
    CoroutineManager::PerformWithDelay([this] { calls_.push_back("delay"); }, 0.25f);
    const std::int64_t id = CoroutineManager::SetTimeout([this] { calls_.push_back("timeout"); }, 0.45f);
    Frame(2);
    EXPECT_TRUE(calls_.empty());
    Frame();
    EXPECT_EQ(calls_, (std::vector<std::string>{"delay"}));
    EXPECT_TRUE(CoroutineManager::IsTimeoutPending(id));
    Frame(2);
    EXPECT_EQ(calls_, (std::vector<std::string>{"delay", "timeout"}));
    // The id is forgotten once its call has run.
    EXPECT_FALSE(CoroutineManager::IsTimeoutPending(id));
    Frame(5);
    EXPECT_EQ(calls_.size(), 2u);
    EXPECT_EQ(HostCount(), 1u);
}

TEST_F(CoroutineManagerTest, ZeroOrNegativeDelaysCallAtOnceAndUseUpNoId) {
    // This id is the reference point: the next one handed out is before + 1, although a call with
    // a negative delay came in between and got -1. No frame is stepped here, so the two immediate
    // callbacks must have run inside their own calls.
    const std::int64_t before = CoroutineManager::SetTimeout([] {}, 1.0f);
    CoroutineManager::PerformWithDelay([this] { calls_.push_back("now"); }, 0.0f);
    EXPECT_EQ(CoroutineManager::SetTimeout([this] { calls_.push_back("negative"); }, -1.0f), -1);
    EXPECT_EQ(calls_, (std::vector<std::string>{"now", "negative"}));
    EXPECT_EQ(CoroutineManager::SetTimeout([] {}, 1.0f), before + 1);
}

TEST_F(CoroutineManagerTest, AClearedTimeoutNeverRuns) {
    const std::int64_t kept = CoroutineManager::SetTimeout([this] { calls_.push_back("kept"); }, 0.15f);
    const std::int64_t cleared = CoroutineManager::SetTimeout([this] { calls_.push_back("cleared"); }, 0.15f);
    CoroutineManager::ClearTimeout(cleared);
    EXPECT_FALSE(CoroutineManager::IsTimeoutPending(cleared));
    // An id that stands for no timeout, one not handed out yet and one already cleared are all
    // ignored, and the other timeout still runs.
    CoroutineManager::ClearTimeout(-1);
    CoroutineManager::ClearTimeout(cleared + 1000);
    CoroutineManager::ClearTimeout(cleared);
    Frame(3);
    EXPECT_EQ(calls_, (std::vector<std::string>{"kept"}));
    CoroutineManager::ClearTimeout(kept);  // after its call: nothing left to do
    EXPECT_FALSE(CoroutineManager::IsTimeoutPending(kept));
}

TEST_F(CoroutineManagerTest, ASceneChangeDropsPendingCallsAndTheHost) {
    CoroutineManager::PerformWithDelay([this] { calls_.push_back("delay"); }, 0.5f);
    const std::int64_t id = CoroutineManager::SetTimeout([this] { calls_.push_back("timeout"); }, 0.5f);
    // The routine gets calls_ as a parameter, not a capture: captures live in the lambda object,
    // which is gone at the end of this statement, while parameters are stored in the coroutine and
    // last as long as it does.
    CoroutineManager::Perform([](std::vector<std::string>& calls) -> engine::Routine {
        // Three frames reach past the single frame of LoadScene, so the routine is still waiting
        // when the scene changes.
        co_await engine::WaitFrames{3};
        calls.push_back("routine");
    }(calls_));
    // Kept as an id because the host itself is destroyed by the load.
    const engine::ObjectId oldHost = CoroutineManager::Get().Id();
    LoadScene("Scene_Lobby");
    EXPECT_EQ(HostCount(), 0u);
    EXPECT_FALSE(CoroutineManager::IsTimeoutPending(id));
    Frame(10);
    EXPECT_TRUE(calls_.empty());

    // The next use makes a new host in the new scene, and ids go on.
    EXPECT_EQ(CoroutineManager::SetTimeout([this] { calls_.push_back("new"); }, 0.1f), id + 1);
    EXPECT_EQ(HostCount(), 1u);
    EXPECT_NE(CoroutineManager::Get().Id(), oldHost);
    Frame(2);
    EXPECT_EQ(calls_, (std::vector<std::string>{"new"}));
}

TEST_F(CoroutineManagerTest, AFailingCallEndsOnlyItself) {
    // Both calls have the same delay and the throwing one was started first, so the second could
    // be lost if the exception got out of its routine.
    CoroutineManager::PerformWithDelay([] { throw std::runtime_error("broken"); }, 0.1f);
    CoroutineManager::PerformWithDelay([this] { calls_.push_back("other"); }, 0.1f);
    Frame(2);
    EXPECT_EQ(calls_, (std::vector<std::string>{"other"}));
}

TEST_F(CoroutineManagerTest, RunAfterFrameCountsFramesAndRefusesAnUnreadyHost) {
    engine::SceneObject& object = engine::SceneObject::Create("Panel");
    auto& host = object.AddComponent<CoroutineManager>();
    Utility::RunAfterFrame(&host, [this] { calls_.push_back("now"); }, 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"now"}));
    // A non-zero result means that a routine was started; 0 means a refusal, as for the null and
    // the disabled host below.
    EXPECT_NE(Utility::RunAfterFrame(&host, [this] { calls_.push_back("two"); }, 2), 0u);
    Frame();
    EXPECT_EQ(calls_.size(), 1u);
    Frame();
    EXPECT_EQ(calls_.back(), "two");

    EXPECT_EQ(Utility::RunAfterFrame(nullptr, [this] { calls_.push_back("none"); }, 0), 0u);
    host.SetEnabled(false);
    EXPECT_EQ(Utility::RunAfterFrame(&host, [this] { calls_.push_back("disabled"); }, 1), 0u);
    host.SetEnabled(true);
    // Unlike PerformWithDelay, Run with a delay of 0 still waits for the next frame.
    Utility::Run(host, [this] { calls_.push_back("run"); }, 0.0f);
    EXPECT_EQ(calls_.back(), "two");
    Frame();
    EXPECT_EQ(calls_.back(), "run");

    Utility::Run(host, [this] { calls_.push_back("deactivated"); }, 0.1f);
    // Deactivating the object drops its pending call, although the three frames go well past 0.1
    // s.
    object.SetActive(false);
    Frame(3);
    EXPECT_EQ(calls_.back(), "run");
}

// An animator with a half-second "Open" that settles in "Idle", and a
// state of no length.
std::shared_ptr<const engine::AnimatorController> Panel() {
    // Open leaves for Idle at exitTime 1, a full pass, so after 0.5 s or five frames. Flash has no
    // length and no transition out.
    return engine::AnimatorController::Parse(R"({"entry": "Idle",
        "states": [{"name": "Idle", "length": 1}, {"name": "Open", "length": 0.5}, {"name": "Flash"}],
        "transitions": [{"from": "Open", "to": "Idle", "exitTime": 1}]})",
                                             "Panel");
}

TEST_F(CoroutineManagerTest, WaitsForAClipPlayerOrAStateCallBackFromTheNextFrameOn) {
    engine::SceneObject& object = engine::SceneObject::Create("Panel");
    engine::Animation& clips = object.AddComponent<engine::Animation>();
    clips.clips = {{"Pop", 0.25f}};
    engine::Animator& animator = object.AddComponent<engine::Animator>();
    animator.SetController(Panel());

    // Neither wait has anything left to wait for, yet both callbacks are held back until the next
    // frame.
    CoroutineManager::WaitForAnimation(clips, [this] { calls_.push_back("nothing playing"); });
    CoroutineManager::WaitForState(animator, "Idle", [this] { calls_.push_back("idle already"); });
    EXPECT_TRUE(calls_.empty());  // never in the frame of the call
    Frame();
    EXPECT_EQ(calls_, (std::vector<std::string>{"nothing playing", "idle already"}));

    calls_.clear();
    clips.Play("Pop");
    animator.Play("Open");
    CoroutineManager::WaitForAnimation(clips, [this] { calls_.push_back("pop over"); });
    CoroutineManager::WaitForState(animator, "Idle", [this] { calls_.push_back("back to idle"); });
    // After 0.2 s both Pop (0.25 s) and Open (0.5 s) are still going. Four more frames take the
    // clock to 0.6 s, past both, with Pop ending first.
    Frame(2);
    EXPECT_TRUE(calls_.empty());
    Frame(4);
    EXPECT_EQ(calls_, (std::vector<std::string>{"pop over", "back to idle"}));

    // A component that goes ends its wait silently.
    calls_.clear();
    animator.Play("Open");
    // The controller has no state called Nowhere, so only the loss of the animator can end this
    // wait.
    CoroutineManager::WaitForState(animator, "Nowhere", [this] { calls_.push_back("never"); });
    animator.Destroy();
    Frame(3);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(CoroutineManagerTest, PlayAndThenCallsBackOnceTheStateHasPlayedAndNotBeforeTheSecondFrame) {
    engine::SceneObject& object = engine::SceneObject::Create("Panel");
    engine::Animator& animator = object.AddComponent<engine::Animator>();
    animator.SetController(Panel());
    int flashed = 0;
    Utility::PlayAndThen(CoroutineManager::Get(), animator, "Flash", [&] { ++flashed; });
    // The state is entered within the call, not on the next frame.
    EXPECT_TRUE(animator.IsInState("Flash"));
    Frame();
    EXPECT_EQ(flashed, 0);  // even a state of no length waits for the second frame
    Frame();
    EXPECT_EQ(flashed, 1);

    int opened = 0;
    Utility::PlayAndThen(CoroutineManager::Get(), animator, "Open", [&] { ++opened; });
    Frame(4);
    EXPECT_EQ(opened, 0);
    Frame();  // half a second: the state has played
    EXPECT_EQ(opened, 1);
    Utility::PlayAndThen(CoroutineManager::Get(), animator, "Open", nullptr);  // no callback is fine
    Frame(6);
    EXPECT_EQ(opened, 1);
}

}  // namespace
