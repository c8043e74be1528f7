#pragma once

#include <string>
#include <string_view>

#include "app/core/UtilityRoutines.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "ui/AnimatedButton.h"

// Routines on widgets: texts of named children, click handlers of reused
// cells and the flying copy of a cell. Main thread only.
namespace Utility {

// Replaces every handler added to the click at run time with `call`; the
// template's own actions stay. A reused cell so never keeps the handler of
// its previous use.
// Sets the text of the label on the child Search finds by `name`; nothing
// when there is no such child or it has no label.
void SetChildText(engine::SceneObject& target, std::string_view name, const std::string& text);

void SetOnClick(engine::Button& button, RunCallback call);
void SetOnClick(AnimatedButton& button, RunCallback call);

// A copy of `cell` that flies to `target` in `duration` seconds, fading and
// shrinking to nothing (with `reverse`, growing from nothing), under `parent`
// or else under `target`, where it keeps its place on the screen. It takes
// no touches. When it arrives it is destroyed, then `onComplete` runs.
// Null, doing nothing, when `cell` or `target` is missing.
engine::SceneObject* DOMoveCell(engine::SceneObject* cell, engine::SceneObject* target, float duration,
                                RunCallback onComplete, engine::SceneObject* parent, bool reverse);

}  // namespace Utility
