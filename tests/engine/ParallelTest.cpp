/*
 * Runs a parallel loop over ranges of many sizes and counts the visits to each index. The counts
 * are read right after the call, so it must not return before its blocks are finished.
 */
#include "engine/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace engine {
namespace {

struct Split {
    std::size_t count;
    std::size_t grain;
};

class ParallelForSplits : public ::testing::TestWithParam<Split> {};

// Every index once, in blocks no larger than the grain, however the count
// divides.
TEST_P(ParallelForSplits, VisitsEveryIndexExactlyOnce) {
    const Split split = GetParam();
    std::vector<std::atomic<int>> visits(split.count);
    // Blocks may run on several threads, so a bad size is noted in an atomic flag and checked
    // afterwards on the test's own thread.
    std::atomic<bool> oversized{false};
    ParallelFor(split.count, split.grain, [&](std::size_t begin, std::size_t end) {
        if (end - begin > std::max<std::size_t>(split.grain, 1) || begin >= end) oversized = true;
        for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    EXPECT_FALSE(oversized);
    for (std::size_t i = 0; i < split.count; ++i) EXPECT_EQ(visits[i], 1) << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, ParallelForSplits,
                         ::testing::Values(Split{0, 8}, Split{1, 8}, Split{8, 8}, Split{9, 8}, Split{1000, 7},
                                           Split{5, 0}, Split{4096, 64}));

}  // namespace
}  // namespace engine
