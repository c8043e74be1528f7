#include "app/core/EventPublisher.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.h"

namespace {

void LogListenerFailure(GameEventType type, const char* what) {
    engine::Log::Error("EventPublisher::DispatchEvent() listener failed on event " +
                       std::to_string(static_cast<int>(type)) + ": " + what);
}

}  // namespace

void EventPublisher::AddListener(EventListener& l) {
    std::erase_if(listeners_, [](const auto& presence) { return presence->listener == nullptr; });
    if (std::ranges::find(listeners_, l.presence_) != listeners_.end()) return;
    listeners_.push_back(l.presence_);
}

bool EventPublisher::RemoveListener(EventListener& l) {
    return std::erase(listeners_, l.presence_) > 0;
}

void EventPublisher::DispatchEvent(GameEvent::Handle e) {
    if (!e) return;
    const auto snapshot = listeners_;
    for (const auto& presence : snapshot) {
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
