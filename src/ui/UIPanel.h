#pragma once

#include "app/core/EventListener.h"
#include "engine/Component.h"

// The base of the scenes: a listener of the hub and both server connections
// for its lifetime, refreshed on its first frame. Main thread only.
class UIPanel : public engine::Component, public EventListener {
public:
    virtual void Refresh();
    void HandleEvent(GameEvent& e) override;

    // Whether a finger now down is over a UI object: the finger of that id,
    // or any finger when `button` is negative.
    bool IsPointerOnUI(int button) const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};
