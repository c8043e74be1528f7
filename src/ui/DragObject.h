#pragma once

#include <memory>
#include <optional>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"

// The drag and drop record shared by the match board and the item panels:
// one drag at a time, class-wide, cleared when the drag ends.
class DragObject {
public:
    struct DraggingItem {
        // The slot the item was dragged from.
        int index = -1;
        std::shared_ptr<const TItem> data;
        // The image that follows the finger.
        engine::Handle<engine::SceneObject> go;
        // The panel or board object the drag came from.
        engine::Handle<engine::Object> sender;
    };

    // The drag in progress, none when no drag runs. Main thread only.
    static std::optional<DraggingItem> draggingItem;
};
