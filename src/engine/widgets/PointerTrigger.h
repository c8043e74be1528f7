#pragma once

#include "engine/Component.h"
#include "engine/Pointer.h"
#include "engine/widgets/ClickEvent.h"

namespace engine {

class Fields;

// Turns taps on a picture that is no button (a colour swatch) into a click event.
class PointerTrigger : public Component, public PointerClickHandler {
public:
    ClickEvent onPointerClick;

    void OnPointerClick(const PointerEvent& event) override;
    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
