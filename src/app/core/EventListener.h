#pragma once

#include <memory>

class GameEvent;

// Anything that reacts to events of a publisher. A listener that dies is
// never called again: its destructor detaches it from every publisher that
// still lists it, also in the middle of a dispatch, so listeners need not
// unregister before they go.
class EventListener {
public:
    EventListener();
    // A copy is a new listener, registered nowhere.
    EventListener(const EventListener&);
    EventListener& operator=(const EventListener&) { return *this; }
    virtual ~EventListener();

    // The record belongs to the pool again once this returns: copy what you need.
    virtual void HandleEvent(GameEvent& e) = 0;

private:
    friend class EventPublisher;

    // Shared with the publishers' lists; cleared when the listener dies.
    struct Presence {
        EventListener* listener;
    };
    std::shared_ptr<Presence> presence_;
};
