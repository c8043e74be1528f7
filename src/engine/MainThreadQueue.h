#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Actions that any thread hands to the main thread; the frame loop runs them
// at the start of every frame, in the order they were posted.
class MainThreadQueue {
public:
    using Action = std::function<void()>;

    // The queue the frame loop drains. It lives until the process ends, so a
    // worker that finishes late never posts into a destroyed queue.
    static MainThreadQueue& Get();

    // Safe from any thread.
    void Post(Action action);

    // Main thread: runs the actions posted before the call (those they post
    // wait for the next call) and returns how many ran. An action that throws
    // is logged and the others still run.
    std::size_t RunPending();

    std::size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<Action> pending_;
    std::vector<Action> running_;
};

}  // namespace engine
