/*
 * Adds a light's colour to the fields of the base component.
 */
#include "app/components/RenderSettings.h"

#include "engine/Fields.h"

void Light::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("color", color);
}
