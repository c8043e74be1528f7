#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Pointer.h"

namespace engine {

class Fields;
class SceneObject;

// Settings for an object and everything below it: an alpha that fades the
// whole group, whether its controls take input and whether it catches the
// pointer at all.
class CanvasGroup : public Component, public HasAlpha, public PointerFilter {
public:
    bool interactable = true;
    bool blocksRaycasts = true;

    float Alpha() const override { return alpha_; }
    // Kept within 0..1.
    void SetAlpha(float alpha) override;
    bool PassesPointer() const override { return blocksRaycasts; }

    // False when a live group on the object or above it is not interactable.
    static bool AllowsInteraction(const SceneObject& object);

    void DescribeFields(Fields& fields) override;

private:
    float alpha_ = 1;
};

}  // namespace engine
