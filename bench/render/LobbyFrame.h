#pragma once

namespace engine {
class SceneObject;
}

namespace engine::platform {
class Fonts;
}

// A lobby-like interface: a screen canvas with a top bar, and a list behind
// three nested masks of 30 rows, each a sliced panel, a medal, four card
// faces in grade frames, icons, a fill bar and five labels: 608 widgets, 153
// of them labels.
engine::SceneObject& BuildLobbyFrame(engine::platform::Fonts& fonts);
