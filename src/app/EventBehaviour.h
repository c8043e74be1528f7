#pragma once

#include "app/core/EventListener.h"
#include "engine/Component.h"
#include "ui/Refreshable.h"

// The base of the screen parts that follow events (lobby pages, panels,
// layout elements): from its first frame until it is destroyed it listens
// to the hub and, unless a subclass says otherwise, to the world connection,
// never to the edge connection. Main thread only.
class EventBehaviour : public engine::Component, public EventListener, public Refreshable {
public:
    virtual bool listenWorldEvents() const { return true; }
    // Redraws from the current state; called once on the first frame.
    void Refresh() override {}
    void HandleEvent(GameEvent&) override {}

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    // What the first frame registered with, so that the same is unregistered.
    bool listening_ = false;
    bool listeningToWorld_ = false;
};
