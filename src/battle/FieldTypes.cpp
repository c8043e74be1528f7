/*
 * Ties six component classes to the strings the engine's registry knows them by; each string is
 * written out by hand and does not follow a renamed class.
 */
#include "battle/FieldTypes.h"

#include "battle/Cell_Enemy.h"
#include "battle/MapPrototypes.h"
#include "battle/Tutorial_InGame.h"
#include "engine/ComponentTypes.h"

void RegisterFieldTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    types.Register<Cell_Enemy>("Cell_Enemy");
    types.Register<Tutorial_InGame>("Tutorial_InGame");
    types.Register<MapBuildingItem>("MapBuildingItem");
    types.Register<PlacingArea>("PlacingArea");
    types.Register<PlayerUnit>("PlayerUnit");
    types.Register<DeckInfo>("DeckInfo");
}
