#pragma once

// Registers the game popups with the component registry under their class
// names, so that their templates ("Popups/" + class name) can make them,
// and installs the reward and rank tier popups for the scene base.
void RegisterPopupTypes();
