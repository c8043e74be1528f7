#pragma once

namespace engine {

// Work that finishes over several frames (a scene load, a worker job, a
// download): its owner reports progress and the end on the main thread, and
// routines wait for it.
class AsyncOperation {
public:
    // From 0 to 1; 1 once done.
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }

    void SetProgress(float progress) { progress_ = progress < 0 ? 0 : (progress > 1 ? 1 : progress); }
    void Finish() {
        progress_ = 1;
        done_ = true;
    }

private:
    float progress_ = 0;
    bool done_ = false;
};

}  // namespace engine
