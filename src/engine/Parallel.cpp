#include "engine/Parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

std::size_t MaxParallelThreads() {
    // Past eight, a phone's small cores and the memory they share add more
    // waiting than work.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t begin, std::size_t end)>& job) {
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t blocks = count / grain + (count % grain != 0 ? 1 : 0);
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t block = next.fetch_add(1); block < blocks; block = next.fetch_add(1)) {
            job(block * grain, std::min(count, (block + 1) * grain));
        }
    };
    std::vector<std::jthread> helpers;
    const std::size_t threads = std::min(blocks, MaxParallelThreads());
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there share the blocks.
            break;
        }
    }
    run();
}

}  // namespace engine
