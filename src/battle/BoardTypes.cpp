/*
 * Adds the board's slot and drag-and-drop classes to the shared component registry, each under its
 * own class name.
 */
#include "battle/BoardTypes.h"

#include "battle/Cell_GameSlot.h"
#include "battle/GameDrag.h"
#include "engine/ComponentTypes.h"

void RegisterBoardTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    types.Register<Cell_GameSlot>("Cell_GameSlot");
    types.Register<GameDragObject>("GameDragObject");
    types.Register<DropObject>("DropObject");
}
