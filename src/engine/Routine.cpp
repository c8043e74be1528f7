/*
 * Steps coroutines along with the frames. A co_await turns its argument into a Wait stamped with
 * the current frame and time; suspending stores it in the promise, where Step and StepEndOfFrame
 * read it to decide what to resume. An ended routine leaves its entry in the list with an empty
 * handle until Compact runs after a pass, so indices stay valid while routines start and stop one
 * another.
 */
#include "engine/Routine.h"

#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

namespace {

Routine::Wait Begin(Routine::Wait::Kind kind) {
    Routine::Wait wait;
    wait.kind = kind;
    wait.sinceFrame = Time::FrameCount();
    wait.sinceTime = Time::GameTime();
    return wait;
}

}  // namespace

// Rethrows to learn the exception's type. Returning normally takes the coroutine to its final
// suspend, so Resume sees it done and ends it.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("Routine failed: ") + error.what());
    } catch (...) {
        Log::Error("Routine failed");
    }
}

// Without a suspend the promise keeps its previous wait, and the routine runs on within the same
// step.
bool Routine::promise_type::Awaiter::await_ready() const { return wait.kind == Wait::Kind::Frames && wait.frames <= 0; }

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds wait) {
    Wait next = Begin(Wait::Kind::Seconds);
    next.seconds = wait.seconds;
    return {*this, std::move(next)};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitFrames wait) {
    Wait next = Begin(Wait::Kind::Frames);
    next.frames = wait.frames;
    return {*this, std::move(next)};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil wait) {
    Wait next = Begin(Wait::Kind::Until);
    next.condition = std::move(wait.condition);
    return {*this, std::move(next)};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitFor wait) {
    Wait next = Begin(Wait::Kind::Operation);
    next.operation = std::move(wait.operation);
    return {*this, std::move(next)};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    return {*this, Begin(Wait::Kind::EndOfFrame)};
}

Routines& Routines::Get() { return *Engine::Get().routines_; }

Routines::~Routines() {
    for (Entry& entry : entries_) {
        if (entry.coroutine) entry.coroutine.destroy();
    }
}

// When the start is refused, the routine was never released, so its own destructor frees the
// coroutine.
RoutineId Routines::Start(Component& host, Routine routine) {
    if (!host.Owner().ActiveInHierarchy()) {
        Log::Warning("Routines: cannot start a routine on '" + host.Owner().Name() + "', which is inactive");
        return 0;
    }
    const RoutineId id = ++lastId_;
    entries_.push_back({id, Handle<Component>(host), routine.Release()});
    ++host.routineCount_;
    // The first step runs at once, up to the first wait; a routine that never waits has already
    // ended when its id is returned.
    Resume(entries_.size() - 1);
    return id;
}

std::size_t Routines::Find(RoutineId routine) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == routine && entries_[i].coroutine) return i;
    }
    return entries_.size();
}

void Routines::Stop(RoutineId routine) {
    const std::size_t index = Find(routine);
    if (index == entries_.size()) return;
    // A coroutine cannot be destroyed inside its own step, so the request is only noted; Resume or
    // IsDue acts on it once control is back.
    if (entries_[index].running) {
        entries_[index].stopRequested = true;
    } else {
        End(index);
    }
}

void Routines::StopAll(const Component& host) {
    // The host's count allows an early exit. A running routine is merely flagged and still
    // counted, so the loop then goes on to the end of the list.
    for (std::size_t i = 0; i < entries_.size() && host.routineCount_ > 0; ++i) {
        if (entries_[i].coroutine && entries_[i].host.Id() == host.Id()) Stop(entries_[i].id);
    }
}

bool Routines::IsRunning(RoutineId routine) const { return Find(routine) != entries_.size(); }

std::size_t Routines::Count() const {
    std::size_t count = 0;
    for (const Entry& entry : entries_) count += entry.coroutine ? 1 : 0;
    return count;
}

bool Routines::IsHostReady(const Entry& entry) const {
    const Component* host = entry.host.Get();
    return host && host->Owner().ActiveInHierarchy();
}

bool Routines::IsDue(std::size_t index) {
    // This reference points into the coroutine's promise, not the list, so it survives a condition
    // that makes the list grow.
    const Routine::Wait& wait = entries_[index].coroutine.promise().wait;
    using Kind = Routine::Wait::Kind;
    // Even WaitSeconds{0} begun in frame 10 is due in frame 11 at the earliest.
    if (wait.kind == Kind::EndOfFrame || Time::FrameCount() <= wait.sinceFrame) return false;
    switch (wait.kind) {
        case Kind::Seconds: return Time::GameTime() - wait.sinceTime >= wait.seconds;
        // WaitFrames{2} begun in frame 10 gives 1 in frame 11 and 2 in frame 12, where it resumes.
        case Kind::Frames: return Time::FrameCount() - wait.sinceFrame >= wait.frames;
        case Kind::Operation: return !wait.operation || wait.operation->IsDone();
        case Kind::Until: {
            bool due = true;
            // Cleared only when the condition returns, so an exception leaves it set.
            bool failed = true;
            // Running meanwhile, so that a condition that stops its routine
            // (or deactivates its host) does not destroy it mid-call.
            entries_[index].running = true;
            Guarded("Routine wait condition", [&] {
                due = !wait.condition || wait.condition();
                failed = false;
            });
            Entry& entry = entries_[index];
            entry.running = false;
            // A condition that throws ends its routine rather than retrying forever.
            if (failed || entry.stopRequested) {
                End(index);
                // The coroutine is gone by now; false keeps Step from resuming it.
                return false;
            }
            return due;
        }
        default: return true;
    }
}

void Routines::Resume(std::size_t index) {
    Routine::CoroutineHandle coroutine = entries_[index].coroutine;
    entries_[index].running = true;
    coroutine.resume();
    // The routine may have started others meanwhile: the list may have moved.
    Entry& entry = entries_[index];
    entry.running = false;
    if (coroutine.done() || entry.stopRequested) End(index);
}

void Routines::End(std::size_t index) {
    Entry& entry = entries_[index];
    // The handle is emptied before the destroy, because destructors of the routine's locals may
    // call back into this class and must find the entry ended. Destroying comes last, as such a
    // call may also move the list and leave the entry reference dangling.
    Routine::CoroutineHandle coroutine = std::exchange(entry.coroutine, {});
    if (Component* host = entry.host.Get()) --host->routineCount_;
    hasEnded_ = true;
    coroutine.destroy();
}

void Routines::Step() {
    // The end is fixed up front: routines started during the pass have had their first step and
    // are next looked at in the following frame.
    for (std::size_t i = 0, end = entries_.size(); i < end; ++i) {
        if (!entries_[i].coroutine) continue;
        // A host that is gone or inactive ends its routines whatever they wait for; they are not
        // paused until it returns.
        if (!IsHostReady(entries_[i])) {
            End(i);
        } else if (IsDue(i)) {
            Resume(i);
        }
    }
    Compact();
}

// Gathers the waiting routines before resuming any, so one that waits for the end of the frame
// again is not resumed twice in one pass.
void Routines::StepEndOfFrame() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.coroutine && entry.coroutine.promise().wait.kind == Routine::Wait::Kind::EndOfFrame) endOfFrame_.push_back(i);
    }
    for (std::size_t index : endOfFrame_) {
        // A routine resumed earlier in this loop may have stopped this one.
        if (!entries_[index].coroutine) continue;
        if (!IsHostReady(entries_[index])) {
            End(index);
        } else {
            Resume(index);
        }
    }
    endOfFrame_.clear();
    Compact();
}

// Shifts entries, so it must not run while an index is still in use. The remaining routines keep
// their starting order.
void Routines::Compact() {
    if (!hasEnded_) return;
    std::erase_if(entries_, [](const Entry& entry) { return !entry.coroutine; });
    hasEnded_ = false;
}

}  // namespace engine
