#pragma once

#include <functional>
#include <string>

#include "app/core/EventListener.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "ui/DragObject.h"

// The base of panels of item slots that take part in drag and drop: it
// forwards slot clicks, decides whether a dragged item may drop on one of
// its slots, reports drops and cancelled drags to its owner, and says where
// an item tooltip goes. A listener of the hub's events for its lifetime.
// Main thread only.
class Panel_Items : public engine::Component, public EventListener {
public:
    using DraggingItem = DragObject::DraggingItem;

    std::function<void(int)> onClick;
    std::function<void(int)> onDoubleClick;
    std::function<void(int)> onCancelDragging;
    std::function<bool(const DraggingItem&, int)> canDropItem;
    std::function<void(const DraggingItem&, int)> onDropItem;
    // For drops onto another panel; the base never raises it.
    std::function<void(const DraggingItem&, Panel_Items&, int)> onDropOutItem;
    bool visible = true;
    bool allowDrag = true;
    bool canDragSamePanel = false;
    bool canShowTooltip = true;
    std::string tag;

    static constexpr float kTooltipLift = 32;

    virtual bool isMine() const { return true; }
    virtual void Show(bool shown);
    virtual void Toggle() { Show(!visible); }
    virtual void ClickItem(int idx, const TItem* titem);
    virtual void DoubleClickItem(int idx, const TItem* titem);
    void HandleEvent(GameEvent& e) override;
    virtual void Refresh() {}
    virtual bool CanDropItem(const DraggingItem& item, int index);
    virtual void OnDropItem(const DraggingItem& item, int index);
    virtual engine::Vec2 GetTooltipPosition(int index);
    virtual void OnDragging(const DraggingItem&) {}
    virtual void OnEndDragging(int index);

protected:
    void OnCreate() override;
    void OnStart() override { Refresh(); }
    void OnDestroy() override;
};
