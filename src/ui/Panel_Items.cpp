/*
 * Slot events pass straight to the std::function members an owner has set, and an event whose
 * member is unset is dropped. Creation registers the panel with the hub's publisher and
 * destruction takes it off again; without a host both steps are skipped.
 */
#include "ui/Panel_Items.h"

#include "app/core/EventPublisher.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "ui/PopupHost.h"


void Panel_Items::OnCreate() {
    if (PopupHost* host = PopupHost::Get()) host->Events().AddListener(*this);
}

void Panel_Items::OnDestroy() {
    if (PopupHost* host = PopupHost::Get()) host->Events().RemoveListener(*this);
}

void Panel_Items::Show(bool) {}

void Panel_Items::HandleEvent(GameEvent&) {}

void Panel_Items::ClickItem(int idx, const TItem*) {
    if (onClick) onClick(idx);
}

void Panel_Items::DoubleClickItem(int idx, const TItem*) {
    if (onDoubleClick) onDoubleClick(idx);
}

bool Panel_Items::CanDropItem(const DraggingItem& item, int index) {
    // A drag that started on this panel is accepted without asking canDropItem when
    // canDragSamePanel is set. For the rest, an unset canDropItem refuses.
    if (canDragSamePanel && item.sender.Id() == Id()) return true;
    return canDropItem ? canDropItem(item, index) : false;
}

void Panel_Items::OnDropItem(const DraggingItem& item, int index) {
    if (onDropItem) onDropItem(item, index);
}

engine::Vec2 Panel_Items::GetTooltipPosition(int) {
    // Without a pointer position a default vector stands in, so a tooltip still gets a place.
    const engine::Vec2 pointer = engine::Input::Get().Position(0).value_or(engine::Vec2{});
    const engine::Vec2 local = engine::ScreenPointToLocalPoint(Owner().Root().Transform(), pointer);
    return local + engine::Vec2{0, kTooltipLift};
}

void Panel_Items::OnEndDragging(int index) {
    // A drop clears the record first: only a drag that found no target is cancelled.
    if (onCancelDragging && DragObject::draggingItem) onCancelDragging(index);
}
