/*
 * Marks the owner as kept in OnStart, not at creation.
 */
#include "app/components/DestroyTest.h"

#include "engine/SceneObject.h"

void DestroyTest::OnStart() {
    Owner().KeepAcrossLoads();
}
