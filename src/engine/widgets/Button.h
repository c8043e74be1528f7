#pragma once

#include "engine/Component.h"
#include "engine/Pointer.h"
#include "engine/widgets/ClickEvent.h"

namespace engine {

class Fields;

// A plain push button: a tap on it raises onClick while it is interactable,
// active and not inside a group that takes no input.
class Button : public Component, public PointerClickHandler {
public:
    bool interactable = true;
    ClickEvent onClick;

    bool IsInteractable() const;
    // What a tap does.
    void OnPointerClick(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
