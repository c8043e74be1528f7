/*
 * Passes callables from the posting threads to the draining one through two vectors: posts append
 * to pending_ under the mutex, and a drain swaps that batch into running_ and works through it
 * unlocked.
 */
#include "engine/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Get() {
    static MainThreadQueue* queue = new MainThreadQueue;
    return *queue;
}

void MainThreadQueue::Post(Action action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
}

std::size_t MainThreadQueue::RunPending() {
    {
        std::lock_guard lock(mutex_);
        // The previous run left running_ empty, so the swap empties pending_. The lock ends with
        // this block, so an action may itself call Post without deadlocking.
        running_.swap(pending_);
    }
    for (Action& action : running_) {
        try {
            action();
        } catch (const std::exception& error) {
            Log::Error(std::string("MainThreadQueue: action failed: ") + error.what());
        } catch (...) {
            Log::Error("MainThreadQueue: action failed");
        }
    }
    const std::size_t count = running_.size();
    // Kept, not freed, so that steady frames do not allocate.
    running_.clear();
    return count;
}

std::size_t MainThreadQueue::PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace engine
