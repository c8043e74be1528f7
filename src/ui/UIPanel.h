#pragma once

#include "app/core/EventListener.h"
#include "engine/Component.h"

// The base of the scenes: a listener of the hub and both server connections
// for its lifetime, refreshed on its first frame. Main thread only.
class UIPanel : public engine::Component, public EventListener {
public:
    virtual void Refresh();
    void HandleEvent(GameEvent& e) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};
