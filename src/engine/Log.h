#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view ToString(LogLevel level);

// The engine log. Safe to call from any thread: each line reaches the sink
// whole. Tests swap the sink through LogCapture to check the exact lines that
// many behaviours are defined by.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink and returns the previous one; an empty sink restores
    // the default, which writes to standard error.
    static Sink SetSink(Sink sink);
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Holds the lines its thread logs while it lives instead of writing them,
// so that work split across threads can be logged afterwards in the order a
// single thread would have logged it. Holds nest: the inner one takes the
// lines while it lives.
class LogHold {
public:
    using Line = LogLine;

    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    // The lines held so far, in order; the hold goes on holding.
    std::vector<Line> Take();
    // Writes held lines through the log, on whatever thread calls it.
    static void Write(const std::vector<Line>& lines);

private:
    friend class Log;
    void Hold(LogLevel level, std::string_view message);

    std::vector<Line> lines_;
    LogHold* outer_;
};

// Records every line logged while it lives, then puts the previous sink back.
class LogCapture {
public:
    using Line = LogLine;

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace engine
