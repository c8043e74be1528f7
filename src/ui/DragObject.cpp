/*
 * Runs a single drag for all sources through static records. A press or drag start asks the
 * derived source what it carries, clones the object, fills the record and calls OnDragStarted;
 * moves reposition the clone; the end calls OnDragLifted and then empties the record. The static
 * members are set together in BeginDrag and emptied together in Release, and the other methods
 * take a live draggingObject as the sign that a drag runs.
 */
#include "ui/DragObject.h"

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"

std::optional<DragObject::DraggingItem> DragObject::draggingItem;
engine::Handle<DragObject> DragObject::draggingDragObject;
engine::Handle<engine::SceneObject> DragObject::draggingObject;
int DragObject::draggingIndex = -1;

namespace {

engine::CanvasGroup& GroupOf(engine::SceneObject& object) {
    if (auto* group = object.GetComponent<engine::CanvasGroup>()) return *group;
    return object.AddComponent<engine::CanvasGroup>();
}

}  // namespace

void DragObject::OnPointerDown(const engine::PointerEvent& event) { BeginDrag(event); }

// A press that turns into a drag gets here a second time: BeginDrag releases the copy made by the
// press and builds a new one, so OnDragStarted has to bear being called twice.
void DragObject::OnBeginDrag(const engine::PointerEvent& event) { BeginDrag(event); }

void DragObject::OnDrag(const engine::PointerEvent& event) { MoveCopy(event); }

void DragObject::OnPointerUp(const engine::PointerEvent& event) {
    // A press that never became a drag gets no end of drag: its copy would
    // stay on the screen until the next press.
    if (!event.dragged) {
        Clear();
        return;
    }
    // Only the display is lifted here, as the record is still needed until the drag ends. Clear
    // then calls the hook again, so overrides have to accept a repeated call.
    if (draggingObject) OnDragLifted();
}

void DragObject::OnEndDrag(const engine::PointerEvent&) { Clear(); }

void DragObject::Clear() {
    if (!draggingObject) return;
    if (auto* group = Owner().GetComponent<engine::CanvasGroup>()) group->SetAlpha(1);
    // Called before Release, so the hook can still read draggingItem and draggingIndex.
    OnDragLifted();
    Release();
}

void DragObject::Release() {
    if (engine::SceneObject* copy = draggingObject.Get()) copy->Destroy();
    draggingObject = {};
    draggingItem.reset();
    draggingDragObject = {};
    draggingIndex = -1;
}

void DragObject::BeginDrag(const engine::PointerEvent& event) {
    std::optional<Source> source = DragSource();
    // Returning before Release means that a source with nothing to drag leaves the current record
    // alone.
    if (!source || !source->card) return;
    Release();
    engine::SceneObject& copy = MakeCopy();
    draggingItem = DraggingItem{source->index, std::move(source->card), copy, source->sender};
    draggingIndex = source->index;
    draggingDragObject = this;
    draggingObject = copy;
    // The copy is placed and the record complete before the hook runs, so an override can rely on
    // both.
    MoveCopy(event);
    OnDragStarted(*draggingItem);
}

engine::SceneObject& DragObject::MakeCopy() {
    // Cloned without its DragObject, so the copy is not a drag source in its own right.
    engine::SceneObject& copy = engine::SceneObject::CloneWithout<DragObject>(Owner(), Owner().Parent());
    copy.SetName(Owner().Name() + " (dragged)");
    copy.SetActive(true);
    engine::CanvasGroup& group = GroupOf(copy);
    group.SetAlpha(kCopyAlpha);
    // The copy lies right under the pointer and would otherwise be hit in place of the target
    // below it.
    group.blocksRaycasts = false;
    return copy;
}

void DragObject::MoveCopy(const engine::PointerEvent& event) {
    engine::SceneObject* copy = draggingObject.Get();
    if (copy == nullptr) return;
    // The copy stays in the plane of the source's canvas: only x and y follow the pointer.
    const engine::Canvas* canvas = Owner().GetComponentInParent<engine::Canvas>();
    // An overlay canvas is laid out in screen coordinates, so the pointer position serves as it
    // is; other modes need it converted through the camera. No canvas counts as overlay.
    const bool overlay = canvas == nullptr || canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay;
    const engine::Vec2 point =
        overlay ? event.position : engine::ScreenToWorldPoint(engine::Camera::Main(), event.position);
    const engine::Vec3 at = copy->Transform().Position();
    copy->Transform().SetPosition({point.x, point.y, at.z});
}
