/*
 * Passes each pointer click on to the click event, without the pointer's details, and describes
 * that event.
 */
#include "engine/widgets/PointerTrigger.h"

#include "engine/Fields.h"

namespace engine {

void PointerTrigger::OnPointerClick(const PointerEvent&) { onPointerClick.Invoke(); }

void PointerTrigger::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    onPointerClick.Describe(fields, "onPointerClick");
}

}  // namespace engine
