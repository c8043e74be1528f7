/*
 * Describes a drawn widget's tint, material and pointer flag, after the fields of its Component
 * base.
 */
#include "engine/widgets/Graphic.h"

#include "engine/Fields.h"
#include "engine/Json.h"

namespace engine {

void Graphic::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("color", color);
    fields.Field("material", material);
    fields.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
