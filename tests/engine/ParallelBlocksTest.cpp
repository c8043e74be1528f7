/*
 * Checks a worker that splits an index range into blocks, processes them on threads and lets the
 * owner take the finished blocks in order. The work runs apart from the taking, so results must be
 * in place when a block is handed over, and an early end of the taking must still let the object
 * be destroyed.
 */
#include "engine/ParallelBlocks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace engine {
namespace {

struct Split {
    std::size_t count;
    std::size_t grain;
};

class ParallelBlockSplits : public ::testing::TestWithParam<Split> {};

// Every index is worked once, and the owner takes the blocks in order, each
// with its results in place, however the count divides.
TEST_P(ParallelBlockSplits, WorkEveryIndexOnceAndTakeTheBlocksInOrder) {
    const Split split = GetParam();
    std::vector<int> worked(split.count, 0);
    ParallelBlocks blocks(split.count, split.grain, [&](std::size_t begin, std::size_t end) {
        // Adds instead of assigning, so an index worked twice would hold twice its expected value.
        // Blocks do not overlap, so the elements need no lock.
        for (std::size_t i = begin; i < end; ++i) worked[i] += static_cast<int>(i) + 1;
    });
    std::size_t expectedBegin = 0;
    blocks.TakeInOrder([&](std::size_t begin, std::size_t end) {
        EXPECT_EQ(begin, expectedBegin);
        EXPECT_GT(end, begin);
        // A grain of 0 counts as 1, which the case of 5 indexes with grain 0 exercises. With a
        // count of 0 this callback does not run and the expected begin stays 0.
        EXPECT_LE(end - begin, std::max<std::size_t>(split.grain, 1));
        for (std::size_t i = begin; i < end; ++i) EXPECT_EQ(worked[i], static_cast<int>(i) + 1) << i;
        expectedBegin = end;
    });
    EXPECT_EQ(expectedBegin, split.count);
}

INSTANTIATE_TEST_SUITE_P(Counts, ParallelBlockSplits,
                         ::testing::Values(Split{0, 8}, Split{1, 8}, Split{8, 8}, Split{9, 8}, Split{1000, 7},
                                           Split{5, 0}, Split{4096, 16}));

TEST(ParallelBlocksTest, ATakeThatThrowsLeavesTheLaterBlocksAndTheThreadsStillEnd) {
    // Declared outside the scope below, so it outlives the threads that may still write to it
    // after the throw. Blocks begin at 0, 4 and 8, and the third throws before it is noted.
    std::vector<int> worked(64, 0);
    std::vector<std::size_t> taken;
    {
        ParallelBlocks blocks(worked.size(), 4, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) worked[i] = 1;
        });
        EXPECT_THROW(blocks.TakeInOrder([&](std::size_t begin, std::size_t) {
            if (begin == 8) throw std::runtime_error("bad block");
            taken.push_back(begin);
        }),
                     std::runtime_error);
    }
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 4}));
}

}  // namespace
}  // namespace engine
