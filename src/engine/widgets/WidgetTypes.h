#pragma once

namespace engine {

// Registers every widget type with the component registry under its class
// name ("Label", "Image", "Button", ...), so that templates can use them.
void RegisterWidgetTypes();

}  // namespace engine
