#pragma once

// Registers the engine widgets and every toolkit component and popup with
// the component registry under its class name, so that the templates under
// "Popups/" can be instantiated. Call once at start, before the first popup.
void RegisterUiTypes();
