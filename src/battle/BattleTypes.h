#pragma once

// Registers the match screen's components with the component registry under
// their class names, so that the match templates may name them.
void RegisterBattleTypes();

// Registers the match scene "Scene_Game" with the engine's scenes (the map
// scenes are registered as a match asks for them).
void RegisterBattleScenes();
