/*
 * Clamps a group's alpha and decides whether an object may take input by walking from it up
 * through its parents.
 */
#include "engine/widgets/CanvasGroup.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/SceneObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    // Starts at the object itself; one live group that is not interactable refuses, whatever the
    // others say.
    for (const SceneObject* current = &object; current; current = current->Parent()) {
        for (const CanvasGroup* group : current->GetComponents<CanvasGroup>()) {
            if (group->IsActiveAndEnabled() && !group->interactable) return false;
        }
    }
    return true;
}

void CanvasGroup::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    // Goes through a local so that SetAlpha clamps what was read.
    float alpha = alpha_;
    fields.Field("alpha", alpha);
    SetAlpha(alpha);
    fields.Field("interactable", interactable);
    fields.Field("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
