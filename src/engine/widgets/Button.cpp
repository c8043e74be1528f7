#include "engine/widgets/Button.h"

#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner());
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("interactable", interactable);
    onClick.Describe(fields, "onClick");
}

}  // namespace engine
