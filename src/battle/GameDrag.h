#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "net/schema/WireMessages.h"
#include "ui/DragObject.h"

class DropObject;
class Panel_GameDeck;

namespace engine {
class Fields;
class SceneObject;
}  // namespace engine

// The alpha of a slot's card while `dragged` is dragged over the board: 1
// where the merge rule lets it drop, half elsewhere (empty places and the
// dragged card's own place included). Without a drag every card shows fully.
float MergeDimAlpha(const TItem* dragged, const TItem* slotCard);

// The drag source of a board slot: it drags the card of the slot's drop
// target (never the hero card), dims the board's cards that cannot take it
// and shows the card's information while the drag runs. The code checks
// nothing of who controls the board: the server decides every request.
class GameDragObject : public DragObject {
public:
    engine::Handle<DropObject> dropObject;

    void DescribeFields(engine::Fields& fields) override;

protected:
    std::optional<Source> DragSource() override;
    void OnDragStarted(const DraggingItem& item) override;
    void OnDragLifted() override;
};

// The drop target of a board slot: its place, its card, and the merge
// request sent when a card of the same board is dropped on it. A card whose
// definition is unknown cannot be dropped on (the target holds none).
class DropObject : public engine::Component,
                   public engine::PointerEnterHandler,
                   public engine::PointerExitHandler,
                   public engine::DropHandler {
public:
    // The highlight shown while a card of the same kind and level is dragged over.
    engine::Handle<engine::SceneObject> imgDropBorder;
    engine::Handle<Panel_GameDeck> deck;
    // The place's server index, set by the slot view.
    int index = -1;

    // Stores the place, the player the board shows and, when the game data
    // knows it, the card: a record of that player, valid until the board's
    // next refresh.
    void Refresh(int index, const TItem* titem, std::int64_t playerID = 0);
    const TItem* titem() const { return titem_; }

    void OnPointerEnter(const engine::PointerEvent& event) override;
    void OnPointerExit(const engine::PointerEvent& event) override;
    void OnDrop(const engine::PointerEvent& event) override;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    bool DragFromThisBoard() const;
    void ShowBorder(bool shown);

    const TItem* titem_ = nullptr;
    std::int64_t playerID_ = 0;
};
