/*
 * Runs queued jobs one after another on a single thread that sleeps while the queue is empty.
 */
#include "engine/Worker.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

// The thread is the last member, so the mutex, queue and flag exist before Loop uses them.
Worker::Worker(MainThreadQueue& results) : results_(results), thread_([this] { Loop(); }) {}

Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void Worker::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::Loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock, so a long job does not hold up Enqueue or the destructor's request
        // to stop.
        job();
    }
}

void Worker::ReportFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        Log::Error(std::string("Worker: job failed: ") + error.what());
    } catch (...) {
        Log::Error("Worker: job failed");
    }
}

}  // namespace engine
