#pragma once

namespace engine {
class SceneObject;
}

// The game's own layouts as its templates build them, with the engine's
// widget types alone (the screens' behaviour, and so the data they would
// fill in, is left out: the templates' own texts and pictures show).
// The lobby scene with its home page in view.
engine::SceneObject& BuildLobbyHomeFromTemplates();
// Over it, the result popup with its statistics open.
void OpenResultWithStatistics(engine::SceneObject& lobby);
