#include "battle/BattleTypes.h"

void RegisterBattleTypes() {}
