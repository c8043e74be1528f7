#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/AsyncOperation.h"
#include "engine/MainThreadQueue.h"

namespace engine {

// One background thread that runs jobs in order and hands each result back
// to the main thread through a main-thread queue, so the game state is only
// ever touched on the main thread.
class Worker {
public:
    explicit Worker(MainThreadQueue& results = MainThreadQueue::Get());
    // Lets the job in hand finish (its result is still posted) and drops
    // those not begun: their results never arrive.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs `job()` on the worker, then `done(result)` on the main thread (or
    // `done()` for a job without result). The operation finishes on the main
    // thread after `done`; when the job throws, the failure is logged,
    // `done` is not called and the operation still finishes.
    template <class Job, class Done>
    std::shared_ptr<AsyncOperation> Run(Job job, Done done);

private:
    void Enqueue(std::function<void()> job);
    void Loop();
    static void ReportFailure(const std::exception_ptr& failure);

    MainThreadQueue& results_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

template <class Job, class Done>
std::shared_ptr<AsyncOperation> Worker::Run(Job job, Done done) {
    auto operation = std::make_shared<AsyncOperation>();
    Enqueue([job = std::move(job), done = std::move(done), operation, &results = results_]() mutable {
        using Result = std::invoke_result_t<Job&>;
        std::function<void()> deliver;
        try {
            if constexpr (std::is_void_v<Result>) {
                job();
                deliver = [done]() mutable { done(); };
            } else {
                auto result = std::make_shared<Result>(job());
                deliver = [done, result]() mutable { done(std::move(*result)); };
            }
        } catch (...) {
            ReportFailure(std::current_exception());
        }
        results.Post([deliver = std::move(deliver), operation] {
            // Finished even when `done` throws, so that nobody waits forever.
            struct FinishOnExit {
                AsyncOperation& operation;
                ~FinishOnExit() { operation.Finish(); }
            } finish{*operation};
            if (deliver) deliver();
        });
    });
    return operation;
}

}  // namespace engine
