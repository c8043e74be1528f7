/*
 * Holds one program-wide handle, so selecting an object replaces the one before.
 */
#include "engine/widgets/Selection.h"

namespace engine {

namespace {
Handle<SceneObject> selected;
}

SceneObject* Selection::Current() { return selected.Get(); }

void Selection::Select(SceneObject* object) { selected = object; }

}  // namespace engine
