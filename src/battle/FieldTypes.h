#pragma once

// Registers the monster view, the in-match tutorial and the map prototypes
// with the component registry under their class names (part of
// RegisterBattleTypes).
void RegisterFieldTypes();
