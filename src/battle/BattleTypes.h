#pragma once

// Registers the match screen's components with the component registry under
// their class names, so that the match templates may name them.
void RegisterBattleTypes();
