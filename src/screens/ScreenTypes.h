#pragma once

// Registers the screen components the templates may name.
void RegisterScreenTypes();

// Installs the lobby tutorial's answers in the hub, and registers the
// game's scenes by name: the login scene from its template
// "Scenes/Scene_Login", and a bare scene base for "Scene_Lobby" until the
// lobby has a screen of its own (a scene registered before stays).
void RegisterScreens();
