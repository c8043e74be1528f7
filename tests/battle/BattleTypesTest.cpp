/*
 * Checks that registering the battle types finishes without an exception.
 */
#include "battle/BattleTypes.h"

#include <gtest/gtest.h>

TEST(BattleTypesTest, RegistersWithoutFault) { RegisterBattleTypes(); }
