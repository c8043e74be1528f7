#pragma once

#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"

// The drag and drop record shared by the match board and the item panels:
// one drag at a time, class-wide, cleared when the drag ends.
//
// As a component it is a drag source: a press or the start of a drag makes a
// half-transparent copy of its object that follows the pointer, and the end
// of the drag removes it. What is dragged, and what the screen shows while
// it is, come from the hooks of a derived source; the base drags nothing.
// Main thread only.
class DragObject : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
public:
    struct DraggingItem {
        // The slot the item was dragged from.
        int index = -1;
        std::shared_ptr<const TItem> data;
        // The image that follows the finger.
        engine::Handle<engine::SceneObject> go;
        // The panel or board object the drag came from.
        engine::Handle<engine::Object> sender;

        const TItem* titem() const { return data.get(); }
    };

    // The drag in progress, none when no drag runs.
    static std::optional<DraggingItem> draggingItem;
    // The source the drag began on, and the copy that follows the pointer.
    static engine::Handle<DragObject> draggingDragObject;
    static engine::Handle<engine::SceneObject> draggingObject;
    // The dragged slot, -1 without a drag.
    static int draggingIndex;

    // The copy's alpha while it follows the pointer.
    static constexpr float kCopyAlpha = 0.5f;

    // A press alone already starts a drag.
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    // Lifts what the screen shows during the drag; the drag itself stays
    // until it ends or the next one begins. A press that never became a drag
    // ends here.
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    // Ends the drag this source shows: its own alpha back to 1, the screen's
    // drag display lifted, the record released. Nothing without a copy.
    void Clear();
    // Destroys the copy and empties the record.
    static void Release();

protected:
    // What a press on this source drags: its slot, its card and the board or
    // panel it belongs to.
    struct Source {
        int index = -1;
        std::shared_ptr<const TItem> card;
        engine::Handle<engine::Object> sender;
    };
    // None when there is nothing to drag here.
    virtual std::optional<Source> DragSource() { return std::nullopt; }
    // The drag has begun: the screen shows what it may drop on.
    virtual void OnDragStarted(const DraggingItem&) {}
    // The screen's drag display goes.
    virtual void OnDragLifted() {}

private:
    void BeginDrag(const engine::PointerEvent& event);
    engine::SceneObject& MakeCopy();
    void MoveCopy(const engine::PointerEvent& event);
};
