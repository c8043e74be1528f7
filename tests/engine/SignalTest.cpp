/*
 * Checks that a signal copes with listeners that connect, disconnect, throw or lose their owner
 * around a raise. Listeners run in the order they were connected, and the calls they record show
 * which ones a raise reached.
 */
#include "engine/Signal.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineFixture.h"
#include "engine/Log.h"

namespace engine {
namespace {

class SignalTest : public testing::EngineTest {};

TEST_F(SignalTest, CallbacksComingAndGoingDuringARaiseAreSafe) {
    Signal<int> signal;
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference, and filled in before the
    // raise reads it.
    Signal<int>::Connection second = 0;
    signal.Connect([&](int value) {
        calls.push_back("first " + std::to_string(value));
        signal.Disconnect(second);
        signal.Connect([&](int later) { calls.push_back("late " + std::to_string(later)); });
    });
    second = signal.Connect([&](int) { calls.push_back("second"); });

    signal.Raise(1);
    // The second listener is removed before its turn and is skipped. The late one, added during
    // this raise, has to wait for the next.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    signal.Raise(2);
    // Disconnecting the same connection again does no harm, and the late listener added by this
    // raise is not yet called.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST_F(SignalTest, AnOwnedCallbackGoesWithItsOwnerAndAFailingOneDoesNotStopTheRest) {
    LogCapture log;
    Signal<> signal;
    int owned = 0;
    int plain = 0;
    SceneObject& owner = SceneObject::Create("Owner");
    // Connected first, so that its exception would keep the other two from running if it escaped.
    signal.Connect([] { throw std::runtime_error("listener broke"); });
    signal.Connect([&] { ++owned; }, Handle<Object>(owner));
    signal.Connect([&] { ++plain; });
    signal.Raise();
    owner.Destroy();
    // Lets the destruction take effect before the second raise.
    Frame();
    signal.Raise();

    EXPECT_EQ(owned, 1);
    EXPECT_EQ(plain, 2);
    // The failing listener stays connected; the owned one is gone.
    EXPECT_EQ(signal.Count(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Signal callback failed: listener broke"));

    Signal<> copy = signal;
    // Connections stay with the original and are not copied.
    EXPECT_EQ(copy.Count(), 0u);
}

}  // namespace
}  // namespace engine
