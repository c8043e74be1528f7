#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Runs `job(begin, end)` over every index of [0, count), handed out in
// blocks of `grain` consecutive indices to the calling thread and up to
// MaxParallelThreads() - 1 threads started for the call, and returns once
// every block is done. A count of one block runs on the calling thread
// alone. Blocks run in no fixed order, so the job writes each index's result
// to a place of its own; it must not throw.
void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t begin, std::size_t end)>& job);

// The most threads ParallelFor uses: the machine's cores, at most eight.
std::size_t MaxParallelThreads();

}  // namespace engine
