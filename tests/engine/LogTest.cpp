/*
 * Checks the log's two ways of redirecting lines: a capture that swaps the global sink for its
 * lifetime, and a hold that keeps back the lines of its own thread. Both tests log from several
 * threads and join them before reading results. Held lines reach the sink only when they are taken
 * and then written by hand.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(LogTest, CaptureSeesLinesWholeFromManyThreadsAndRestoresThePreviousSink) {
    std::vector<std::string> outer;
    // The sink refers to the local vector, so the previous sink must be put back before the test
    // returns.
    Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view text) { outer.emplace_back(text); });
    {
        LogCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 100; ++i) Log::Warning("thread " + std::to_string(t) + " line " + std::to_string(i));
            });
        }
        for (std::thread& thread : threads) thread.join();
        // Four threads with 100 lines each give 400; a lost line would lower the count.
        EXPECT_EQ(capture.Lines().size(), 400u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "thread 3 line 99"));
        EXPECT_FALSE(capture.Contains(LogLevel::Error, "thread 3 line 99"));
    }
    // Logged after the capture's scope, so it must reach the outer sink. That sink holds nothing
    // else, which shows that the capture replaced it and did not pass lines on.
    Log::Info("after");
    Log::SetSink(std::move(previous));
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

// Work split across threads, each piece's lines held and written
// afterwards in the pieces' order: the log reads as one thread would have
// written it, and a thread without a hold is not held.
TEST(LogTest, HeldLinesWaitForTheirTurnAndNestedHoldsTakeTheirOwn) {
    LogCapture capture;
    std::vector<std::vector<LogLine>> pieces(3);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < pieces.size(); ++t) {
        threads.emplace_back([&pieces, t] {
            LogHold hold;
            Log::Warning("piece " + std::to_string(t));
            {
                LogHold inner;
                Log::Error("inner " + std::to_string(t));
                // The inner hold takes its single line, and as nobody writes that, "inner 0" to
                // "inner 2" are absent from the final texts.
                EXPECT_EQ(inner.Take().size(), 1u);
            }
            Log::Info("end " + std::to_string(t));
            pieces[t] = hold.Take();
        });
    }
    for (std::thread& thread : threads) thread.join();
    Log::Info("unheld");
    ASSERT_EQ(capture.Lines().size(), 1u);
    for (const auto& piece : pieces) LogHold::Write(piece);
    std::vector<std::string> texts;
    for (const LogLine& line : capture.Lines()) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"unheld", "piece 0", "end 0", "piece 1", "end 1", "piece 2", "end 2"}));
    EXPECT_EQ(capture.Lines()[1].level, LogLevel::Warning);
}

}  // namespace
}  // namespace engine
