/*
 * Binds a fixed set of component classes to string names in the shared registry that
 * engine::ComponentTypes::Get() returns. No component is created here; the function only fills the
 * registry, so it has to run before a scene or template that uses one of these names is loaded.
 */
#include "app/components/SceneComponentTypes.h"

#include "app/components/DayNightCycle.h"
#include "app/components/DebugMode.h"
#include "app/components/DeactiveInTime.h"
#include "app/components/DestroyInTime.h"
#include "app/components/DestroyTest.h"
#include "app/components/FadeComponent.h"
#include "app/components/FlyCamera.h"
#include "app/components/GlobalData.h"
#include "app/components/LightSetting.h"
#include "app/components/NavMeshRenderer.h"
#include "app/components/NextScene.h"
#include "app/components/RenderSettings.h"
#include "engine/ComponentTypes.h"

void RegisterSceneComponentTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    // The name is a separate literal, so renaming the class does not change it, whereas editing
    // the literal cuts off data that carries the old name.
    types.Register<GlobalData>("GlobalData");
    types.Register<Light>("Light");
    types.Register<LightSetting>("LightSetting");
    types.Register<DayNightCycle>("DayNightCycle");
    types.Register<DeactiveInTime>("DeactiveInTime");
    types.Register<DestroyInTime>("DestroyInTime");
    types.Register<FadeComponent>("FadeComponent");
    types.Register<NextScene>("NextScene");
    types.Register<DestroyTest>("DestroyTest");
    types.Register<DebugMode>("DebugMode");
    types.Register<FlyCamera>("FlyCamera");
    types.Register<NavMeshRenderer>("NavMeshRenderer");
}
