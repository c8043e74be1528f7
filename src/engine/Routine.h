#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Object.h"

namespace engine {

class Component;

// What a frame-stepped routine can wait for, with co_await:
//   co_await WaitSeconds{0.5f};   game time (scaled); always at least one frame
//   co_await WaitFrames{2};       resumes in the second frame after this one
//   co_await WaitUntil{[&] { return ready; }};   checked once per frame
//   co_await WaitFor{operation};  until the operation is done
//   co_await WaitForEndOfFrame{}; after the late update of this frame
// Every wait but WaitFrames{0} (which does not wait) lasts at least until the
// next frame, even a condition that already holds; the end-of-frame wait
// ends in the current frame.
// (Each has a constructor rather than being an aggregate: g++ 12 destroys
// an aggregate temporary in a co_await expression twice.)
struct WaitSeconds {
    explicit WaitSeconds(float seconds) : seconds(seconds) {}
    float seconds;
};
struct WaitFrames {
    explicit WaitFrames(int frames) : frames(frames) {}
    int frames;
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
    std::function<bool()> condition;
};
struct WaitFor {
    explicit WaitFor(std::shared_ptr<const AsyncOperation> operation) : operation(std::move(operation)) {}
    std::shared_ptr<const AsyncOperation> operation;
};
struct WaitForEndOfFrame {};

// The identity of a started routine; 0 is none.
using RoutineId = std::uint64_t;

// A frame-stepped routine: a coroutine that returns Routine and is started on
// a host component (Component::StartRoutine). Its arguments are copied into
// it, so take values, not references to things that may go away.
//
//   engine::Routine Blink(engine::SceneObject& target) { ... co_await ... }
class Routine {
public:
    struct promise_type;
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    struct Wait {
        enum class Kind { None, Seconds, Frames, Until, Operation, EndOfFrame };
        Kind kind = Kind::None;
        int sinceFrame = 0;
        float sinceTime = 0;
        float seconds = 0;
        int frames = 0;
        std::function<bool()> condition;
        std::shared_ptr<const AsyncOperation> operation;
    };

    struct promise_type {
        Wait wait;

        Routine get_return_object() { return Routine(CoroutineHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type& promise;
            Wait wait;
            bool await_ready() const;
            void await_suspend(CoroutineHandle) { promise.wait = std::move(wait); }
            void await_resume() const {}
        };
        Awaiter await_transform(WaitSeconds wait);
        Awaiter await_transform(WaitFrames wait);
        Awaiter await_transform(WaitUntil wait);
        Awaiter await_transform(WaitFor wait);
        Awaiter await_transform(WaitForEndOfFrame wait);
    };

private:
    friend class Routines;
    explicit Routine(CoroutineHandle handle) : handle_(handle) {}
    CoroutineHandle Release() { return std::exchange(handle_, {}); }

    CoroutineHandle handle_;
};

// The routines of the engine, stepped by the frame loop. Stopping a routine
// destroys it where it waits; a routine that stops itself ends at its next
// wait. Main thread only.
class Routines {
public:
    static Routines& Get();

    ~Routines();

    RoutineId Start(Component& host, Routine routine);
    void Stop(RoutineId routine);
    void StopAll(const Component& host);
    bool IsRunning(RoutineId routine) const;
    std::size_t Count() const;

private:
    friend class Engine;

    struct Entry {
        RoutineId id;
        Handle<Component> host;
        Routine::CoroutineHandle coroutine;
        // Inside its own step: it cannot be destroyed until it waits again.
        bool running = false;
        bool stopRequested = false;
    };

    // Resumes the routines whose wait is over (those waiting for the end of
    // the frame wait for StepEndOfFrame).
    void Step();
    void StepEndOfFrame();
    bool IsHostReady(const Entry& entry) const;
    bool IsDue(std::size_t index);
    void Resume(std::size_t index);
    void End(std::size_t index);
    void Compact();
    std::size_t Find(RoutineId routine) const;

    std::vector<Entry> entries_;
    std::vector<std::size_t> endOfFrame_;
    RoutineId lastId_ = 0;
    bool hasEnded_ = false;
};

}  // namespace engine
