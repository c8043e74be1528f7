/*
 * Lists the shadow's colour and distance as fields, after those of its base.
 */
#include "engine/widgets/TextEffect.h"

#include "engine/Fields.h"

namespace engine {

void Shadow::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("effectColor", effectColor);
    fields.Field("effectDistance", effectDistance);
}

}  // namespace engine
