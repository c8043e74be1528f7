#include "engine/widgets/WidgetTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/PointerTrigger.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/SpriteRenderer.h"
#include "engine/widgets/TextEffect.h"
#include "engine/Camera.h"

namespace engine {

void RegisterWidgetTypes() {
    ComponentTypes& types = ComponentTypes::Get();
    types.Register<Label>("Label");
    types.Register<Image>("Image");
    types.Register<Button>("Button");
    types.Register<InputField>("InputField");
    types.Register<CanvasGroup>("CanvasGroup");
    types.Register<ScrollRect>("ScrollRect");
    types.Register<RectMask>("RectMask");
    types.Register<PointerTrigger>("PointerTrigger");
    types.Register<Canvas>("Canvas");
    types.Register<CanvasScaler>("CanvasScaler");
    types.Register<SpriteRenderer>("SpriteRenderer");
    types.Register<Shadow>("Shadow");
    types.Register<Outline>("Outline");
    types.Register<Camera>("Camera");
}

}  // namespace engine
