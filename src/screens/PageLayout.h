#pragma once

#include <string_view>

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

// Lobby pages carry a layout of their own ("UI/" + its name) under the
// pager's bare page object. Main thread only.

// Stretches a placed layout over the whole of its parent.
void FillParent(engine::RectTransform& placed);

// The page's layout: the child of that name when the page holds one already,
// else the template placed under the page, filling it. Null, logged in the
// name of `who`, when there is no such template.
engine::SceneObject* FindOrPlacePageLayout(engine::SceneObject& page, std::string_view layoutName, std::string_view who);
