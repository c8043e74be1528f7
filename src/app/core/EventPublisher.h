#pragma once

#include <any>
#include <memory>
#include <vector>

#include "app/core/EventListener.h"
#include "app/core/GameEvent.h"

// Hands events synchronously to its listeners, in registration order. Used on
// the main thread only; the listener list is not locked.
class EventPublisher {
public:
    // Registers `l` once; adding it again changes nothing.
    void AddListener(EventListener& l);
    // True when `l` was registered.
    bool RemoveListener(EventListener& l);

    // Calls every listener registered when the dispatch starts, each guarded
    // so that one that fails is logged and the next still runs, then recycles
    // the record. Listeners added meanwhile wait for the next event; listeners
    // removed meanwhile still get this one unless they were destroyed.
    void DispatchEvent(GameEvent::Handle e);
    void DispatchEvent(GameEventType type, std::any first = {}, std::any second = {});

private:
    std::vector<std::shared_ptr<EventListener::Presence>> listeners_;
};
