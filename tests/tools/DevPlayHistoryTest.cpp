/*
 * Checks how a JSON list of past matches becomes TPlayerHistory records for one player. Read
 * writes the text to a temporary file named after the process and passes it on with the player and
 * a fixed clock, so that ages given in minutes come out as exact times.
 */
#include "devworld/PlayHistory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class DevPlayHistoryTest : public ::testing::Test {
protected:
    DevPlayHistoryTest()
        : file_(std::filesystem::temp_directory_path() / ("play_history_" + std::to_string(::getpid()) + ".json")) {
        me_.id = 7;
        me_.public_ = std::make_unique<TPlayerPublic>();
        me_.public_->name = "Me";
    }
    ~DevPlayHistoryTest() override { std::filesystem::remove(file_); }

    std::vector<TPlayerHistory> Read(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read. Opening it again also truncates the text of the previous
        // case.
        std::ofstream(file_) << text;
        return devworld::ReadPlayHistory(file_, me_, kNow);
    }

    static constexpr std::uint32_t kNow = 1'000'000;
    std::filesystem::path file_;
    TPlayer me_;
};

TEST_F(DevPlayHistoryTest, EachEntryIsAMatchOfThePlayerAgainstItsOpponent) {
    const auto histories = Read(R"([
        {"mode": 1, "isWin": true, "minutesAgo": 10,
         "opponent": {"id": 9001, "name": "Rival", "rankEXP": 1200, "hero": 2001, "cards": [1000, 1001]}},
        {"mode": 5, "wave": 12}
    ])");
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[0].mode, 1);
    EXPECT_TRUE(histories[0].isWin);
    // Ten minutes are 600 seconds, so the match was created at 999,400.
    EXPECT_EQ(histories[0].createdAt, kNow - 600);
    ASSERT_EQ(histories[0].players.size(), 2u);
    EXPECT_EQ(histories[0].players[0].id, 7);
    EXPECT_EQ(histories[0].players[1].public_->name, "Rival");
    EXPECT_EQ(histories[0].players[1].public_->avatar->cards.size(), 2u);
    EXPECT_EQ(histories[1].wave, 12);
    EXPECT_EQ(histories[1].players.size(), 1u);
}

TEST_F(DevPlayHistoryTest, BadInputGivesNoHistoryOrSkipsTheBadEntry) {
    // In the last list only the final entry survives: the first has no mode, the second a mode too
    // large for 32 bits, and the third an opponent without an id, which costs the whole entry.
    const std::pair<const char*, std::size_t> cases[] = {
        {"not json", 0},
        {R"({"mode": 1})", 0},  // not a list
        {"[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]", 0},
        {R"([{"isWin": true}, {"mode": 99999999999}, {"mode": 2, "opponent": {"name": "no id"}}, {"mode": 2}])", 1},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(Read(text).size(), count) << text;
    std::filesystem::remove(file_);
    EXPECT_TRUE(devworld::ReadPlayHistory(file_, me_, kNow).empty());  // no file at all
}

}  // namespace
