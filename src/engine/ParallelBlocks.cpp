#include "engine/ParallelBlocks.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace engine {

std::size_t ParallelBlocks::MaxThreads() {
    // Past eight, a phone's small cores and the memory they share add more
    // waiting than work.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

ParallelBlocks::ParallelBlocks(std::size_t count, std::size_t grain, Job job)
    : count_(count),
      grain_(std::max<std::size_t>(grain, 1)),
      blocks_(count / grain_ + (count % grain_ != 0 ? 1 : 0)),
      job_(std::move(job)),
      done_(std::make_unique<std::atomic<bool>[]>(blocks_)) {
    const std::size_t threads = std::min(blocks_ > 0 ? blocks_ - 1 : 0, MaxThreads() - 1);
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there, and the owner, share the blocks.
            break;
        }
    }
}

ParallelBlocks::~ParallelBlocks() {
    stopping_ = true;
    threads_.clear();
}

bool ParallelBlocks::RunOne() {
    if (stopping_) return false;
    const std::size_t block = next_.fetch_add(1);
    if (block >= blocks_) return false;
    job_(block * grain_, std::min(count_, (block + 1) * grain_));
    done_[block].store(true, std::memory_order_release);
    done_[block].notify_all();
    return true;
}

void ParallelBlocks::Run() {
    while (RunOne()) {
    }
}

void ParallelBlocks::AwaitBlock(std::size_t block) {
    // Rather than wait, the owner runs blocks nobody has begun.
    while (!done_[block].load(std::memory_order_acquire) && RunOne()) {
    }
    done_[block].wait(false, std::memory_order_acquire);
}

void ParallelBlocks::TakeInOrder(const Job& take) {
    for (; taken_ < blocks_; ++taken_) {
        AwaitBlock(taken_);
        take(taken_ * grain_, std::min(count_, (taken_ + 1) * grain_));
    }
}

void ParallelBlocks::WaitAll() {
    for (std::size_t block = 0; block < blocks_; ++block) AwaitBlock(block);
}

}  // namespace engine
