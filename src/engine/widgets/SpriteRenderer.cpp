/*
 * Describes the base component's fields first, then the renderer's own settings by name; the
 * sprite field relies on the instantiation made beside the sprite's JSON conversions.
 */
#include "engine/widgets/SpriteRenderer.h"

#include "engine/Fields.h"

namespace engine {

void SpriteRenderer::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("sprite", sprite);
    fields.Field("color", color);
    fields.Field("material", material);
    fields.Field("sortingLayer", sortingLayer);
    fields.Field("sortingOrder", sortingOrder);
    fields.Field("flipX", flipX);
    fields.Field("flipY", flipY);
}

}  // namespace engine
