#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace engine {

// Work over the indices [0, count), cut in blocks of `grain` consecutive
// indices that threads started for it run while the owner takes each
// finished block in order: results made on many threads, used in the
// order of one. The job writes each index's result to a place of its own
// and must not throw. The owner takes part when it would otherwise wait, so
// every block gets done even where no thread can be started.
class ParallelBlocks {
public:
    using Job = std::function<void(std::size_t begin, std::size_t end)>;

    // Starts the threads: up to MaxThreads() - 1, never more than there are
    // blocks beyond the first; a count of one block starts none.
    ParallelBlocks(std::size_t count, std::size_t grain, Job job);
    // Lets the blocks begun finish, begins no more and waits for the threads.
    ~ParallelBlocks();
    ParallelBlocks(const ParallelBlocks&) = delete;
    ParallelBlocks& operator=(const ParallelBlocks&) = delete;

    // Calls `take(begin, end)` for each block not yet taken, in order, once
    // it is done; returns after the last. When `take` throws, the blocks
    // after it stay untaken, and a later call goes on from the one that threw.
    void TakeInOrder(const Job& take);
    // Returns once every block is done, taking none.
    void WaitAll();

    // The most threads a piece of work uses: the machine's cores, at most eight.
    static std::size_t MaxThreads();

private:
    // Runs the next block nobody has begun; false when there is none.
    bool RunOne();
    void Run();
    // Waits for the block, running blocks nobody has begun meanwhile.
    void AwaitBlock(std::size_t block);

    std::size_t count_;
    std::size_t grain_;
    std::size_t blocks_;
    Job job_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopping_{false};
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::size_t taken_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace engine
