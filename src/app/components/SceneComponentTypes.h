#pragma once

// Registers the scene components and development tools with the component
// registry under their class names, so that scenes and templates ("GlobalData")
// can carry them. Call once at start.
void RegisterSceneComponentTypes();
