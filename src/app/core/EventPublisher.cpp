/*
 * Keeps a list of shared presence records and passes each event to the listeners behind them.
 * Dispatch walks a copy of the list, so handlers can change the list itself, and the shared
 * records tell it which listeners have died. The event handle is held until dispatch returns, so a
 * nested dispatch gets a different pooled record.
 */
#include "app/core/EventPublisher.h"

#include <algorithm>
#include <array>
#include <exception>
#include <span>
#include <string>

#include "engine/Log.h"

namespace {

void LogListenerFailure(GameEventType type, const char* what) {
    engine::Log::Error("EventPublisher::DispatchEvent() listener failed on event " +
                       std::to_string(static_cast<int>(type)) + ": " + what);
}

}  // namespace

void EventPublisher::AddListener(EventListener& l) {
    // Dead listeners never remove themselves from the list; their records are swept out here.
    std::erase_if(listeners_, [](const auto& presence) { return presence->listener == nullptr; });
    // Compares the shared pointers, so it is the identity of the listener that counts.
    if (std::ranges::find(listeners_, l.presence_) != listeners_.end()) return;
    listeners_.push_back(l.presence_);
}

bool EventPublisher::RemoveListener(EventListener& l) {
    return std::erase(listeners_, l.presence_) > 0;
}

void EventPublisher::DispatchEvent(GameEvent::Handle e) {
    if (!e) return;
    // A copy, so that listeners may add or remove listeners meanwhile. The
    // few listeners a publisher usually has are copied onto the stack: a
    // client publishes every packet it receives.
    using PresencePtr = std::shared_ptr<EventListener::Presence>;
    constexpr std::size_t kOnStack = 8;
    std::array<PresencePtr, kOnStack> stackCopy;
    std::vector<PresencePtr> heapCopy;
    std::span<const PresencePtr> snapshot;
    // Up to 8 listeners fit the array without a heap allocation; from the ninth on the vector is
    // copied.
    if (listeners_.size() <= kOnStack) {
        std::copy(listeners_.begin(), listeners_.end(), stackCopy.begin());
        snapshot = std::span<const PresencePtr>(stackCopy.data(), listeners_.size());
    } else {
        heapCopy = listeners_;
        snapshot = heapCopy;
    }
    for (const auto& presence : snapshot) {
        // Read at its turn and not when the copy was made, so a listener destroyed by an earlier
        // handler is seen as null and skipped.
        EventListener* listener = presence->listener;
        if (listener == nullptr) continue;
        try {
            listener->HandleEvent(*e);
        } catch (const std::exception& error) {
            LogListenerFailure(e->type, error.what());
        } catch (...) {
            LogListenerFailure(e->type, "unknown exception");
        }
    }
}

void EventPublisher::DispatchEvent(GameEventType type, std::any first, std::any second) {
    DispatchEvent(GameEvent::Get(type, std::move(first), std::move(second)));
}
