/*
 * Checks how work moves between threads: a Worker runs jobs on a thread of its own and hands their
 * results to a MainThreadQueue, whose actions run only when RunPending is called. The tests play
 * the frame loop by draining that queue themselves. They cover order, failures that are logged,
 * and what becomes of waiting jobs when the worker is destroyed.
 */
#include "engine/Worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// Runs the queue until `done` holds, as the frame loop would.
template <class Condition>
void PumpUntil(MainThreadQueue& queue, Condition done) {
    // The deadline keeps a job that never finishes from hanging the test run. Nothing reports that
    // it passed, so callers must check their results afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(MainThreadQueueTest, RunsActionsInOrderAndLeavesThosePostedMeanwhileForTheNextRun) {
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([&] {
        ran.push_back(2);
        // Posted from within a running action, so it waits for the next run; otherwise an action
        // that posts itself again could keep one run going for ever.
        queue.Post([&] { ran.push_back(4); });
    });
    queue.Post([&] { ran.push_back(3); });

    EXPECT_EQ(queue.RunPending(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.PendingCount(), 1u);
    queue.RunPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainThreadQueueTest, AFailingActionIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    MainThreadQueue queue;
    bool after = false;
    queue.Post([] { throw std::runtime_error("broken"); });
    queue.Post([&] { after = true; });
    queue.RunPending();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "MainThreadQueue: action failed: broken"));
}

TEST(WorkerTest, JobsRunOffTheMainThreadAndTheirResultsComeBackOnItInOrder) {
    MainThreadQueue queue;
    std::vector<std::string> results;
    std::vector<std::thread::id> jobThreads;
    std::shared_ptr<AsyncOperation> last;
    {
        Worker worker(queue);
        for (int i = 0; i < 5; ++i) {
            // The job's return value becomes the argument of the second function. main is captured
            // here, on the test's thread, to be compared with the thread that delivers the result.
            last = worker.Run(
                [i, &jobThreads] {
                    jobThreads.push_back(std::this_thread::get_id());
                    return std::to_string(i);
                },
                [&, main = std::this_thread::get_id()](std::string value) {
                    EXPECT_EQ(std::this_thread::get_id(), main);
                    results.push_back(value);
                });
        }
        EXPECT_TRUE(results.empty());  // nothing arrives until the main thread drains its queue
        // Results come in order, so the last operation being done means that all five have been
        // delivered.
        PumpUntil(queue, [&] { return last->IsDone(); });
    }
    EXPECT_EQ(results, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    ASSERT_EQ(jobThreads.size(), 5u);
    EXPECT_NE(jobThreads[0], std::this_thread::get_id());
}

TEST(WorkerTest, AFailingJobIsLoggedSkipsItsResultAndStillFinishesItsOperation) {
    LogCapture log;
    MainThreadQueue queue;
    Worker worker(queue);
    bool delivered = false;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // while the result function takes an int.
    auto failed = worker.Run([]() -> int { throw std::runtime_error("bad pixels"); }, [&](int) { delivered = true; });
    bool plain = false;
    auto next = worker.Run([] {}, [&] { plain = true; });
    PumpUntil(queue, [&] { return next->IsDone(); });
    // Only next was waited for; failed was queued before it and must be finished too.
    EXPECT_TRUE(failed->IsDone());
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Worker: job failed: bad pixels"));
}

TEST(WorkerTest, DestroyingTheWorkerDropsJobsNotBegun) {
    MainThreadQueue queue;
    // Atomic, as the worker's thread counts up while the test's thread reads.
    std::atomic<int> ran{0};
    {
        Worker worker(queue);
        for (int i = 0; i < 100; ++i) {
            // A hundred jobs of 2 ms need at least 200 ms in a row, far longer than queuing them
            // takes, so many are still waiting when the scope ends.
            worker.Run(
                [&ran] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    ++ran;
                },
                [] {});
        }
    }
    const int ranBeforeStop = ran;
    EXPECT_LT(ranBeforeStop, 100);
    queue.RunPending();
    EXPECT_EQ(ran, ranBeforeStop);  // nothing runs after the worker is gone
}

}  // namespace
}  // namespace engine
