#pragma once

// Registers the screen components the templates may name.
void RegisterScreenTypes();

// Installs the lobby tutorial's answers in the hub, and registers the
// game's scenes by name: the login scene from its template
// "Scenes/Scene_Login" and the lobby from "Scenes/Scene_Lobby" (a lobby
// scene registered before stays).
void RegisterScreens();
