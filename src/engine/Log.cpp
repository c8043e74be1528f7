/*
 * Passes each line to the calling thread's innermost hold, or else, under one mutex, to the sink
 * all threads share. Holds form a stack per thread through outer_, so each must end on the thread
 * that made it, in reverse order. LogCapture installs itself as the sink and keeps the one it
 * replaced, so nested captures must end in reverse order too.
 */
#include "engine/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

// Built on first use, so code that logs during static initialization finds it ready.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

// The hold of the calling thread, if any.
thread_local LogHold* currentHold = nullptr;

void WriteToStandardError(LogLevel level, std::string_view message) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                 static_cast<int>(message.size()), message.data());
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "unknown";
}

void Log::Write(LogLevel level, std::string_view message) {
    if (currentHold) {
        currentHold->Hold(level, message);
        return;
    }
    // Held through the sink's call, so lines cannot interleave and the sink cannot be replaced
    // while it runs. A sink must not log or call SetSink itself: the mutex is not recursive.
    std::lock_guard lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(level, message);
    } else {
        WriteToStandardError(level, message);
    }
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogHold::LogHold() : outer_(std::exchange(currentHold, this)) {}

LogHold::~LogHold() { currentHold = outer_; }

void LogHold::Hold(LogLevel level, std::string_view message) { lines_.push_back({level, std::string(message)}); }

// Leaves the hold empty, so a second call returns only lines logged since the first.
std::vector<LogHold::Line> LogHold::Take() { return std::exchange(lines_, {}); }

void LogHold::Write(const std::vector<Line>& lines) {
    // If the calling thread has a hold of its own, that hold takes these lines in turn.
    for (const Line& line : lines) Log::Write(line.level, line.text);
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
        // Needed besides the sink's mutex because the readers below take only this one.
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(text)});
    });
}

// SetSink waits for a running sink call to finish, so no thread is still using this object when
// its members go.
LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const Line& line : lines_) {
        if (line.text.find(text) != std::string::npos) return true;
    }
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const Line& line : lines_) {
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
