#pragma once

// Registers the board's slot view and its drag-and-drop parts with the
// component registry under their class names, for the match templates.
void RegisterBoardTypes();
