#include "engine/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(LogTest, CaptureSeesLinesWholeFromManyThreadsAndRestoresThePreviousSink) {
    std::vector<std::string> outer;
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
        EXPECT_EQ(capture.Lines().size(), 400u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "thread 3 line 99"));
        EXPECT_FALSE(capture.Contains(LogLevel::Error, "thread 3 line 99"));
    }
    Log::Info("after");
    Log::SetSink(std::move(previous));
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace engine
