/*
 * Fills the component registry with the widgets and a few core components, each under the name
 * that templates use.
 */
#include "engine/widgets/WidgetTypes.h"

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/ComponentTypes.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RawImage.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/PointerTrigger.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/SpriteRenderer.h"
#include "engine/widgets/TextEffect.h"
#include "engine/widgets/ScrollSnap.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"

namespace engine {

// A new widget needs its header included above and a line here; without the line its name is not
// registered by this function.
void RegisterWidgetTypes() {
    ComponentTypes& types = ComponentTypes::Get();
    // The string is what templates refer to and the type is what the compiler checks, so nothing
    // ties the two together: renaming a class leaves its string, and the templates, as they were.
    types.Register<Label>("Label");
    types.Register<Image>("Image");
    types.Register<RawImage>("RawImage");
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
    // Outline adds no members to Shadow but is registered by itself, since a template has to be
    // able to ask for the one or the other.
    types.Register<Outline>("Outline");
    types.Register<Camera>("Camera");
    types.Register<Slider>("Slider");
    types.Register<Toggle>("Toggle");
    // A header may hold several components: this one comes with Toggle.h, and each still needs its
    // own line.
    types.Register<ToggleGroup>("ToggleGroup");
    types.Register<ScrollSnap>("ScrollSnap");
    types.Register<ParticleSystem>("ParticleSystem");
    types.Register<LayoutElement>("LayoutElement");
    types.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    types.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    types.Register<GridLayoutGroup>("GridLayoutGroup");
    types.Register<ContentSizeFitter>("ContentSizeFitter");
    // The few components of the engine's core that templates name.
    types.Register<Animator>("Animator");
    types.Register<Animation>("Animation");
    types.Register<BoxCollider2D>("BoxCollider2D");
}

}  // namespace engine
