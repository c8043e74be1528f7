/*
 * Clamps the fill amount and describes an image's fields after those of Graphic.
 */
#include "engine/widgets/Image.h"

#include <algorithm>

#include "engine/Fields.h"

namespace engine {

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::DescribeFields(Fields& fields) {
    Graphic::DescribeFields(fields);
    fields.Field("sprite", sprite);
    fields.Field("type", type);
    fields.Field("fillMethod", fillMethod);
    fields.Field("fillOrigin", fillOrigin);
    fields.Field("fillClockwise", fillClockwise);
    fields.Field("preserveAspect", preserveAspect);
    // Read into a local and stored by the setter, so 1.4 becomes 1.
    float fill = fillAmount_;
    fields.Field("fillAmount", fill);
    SetFillAmount(fill);
}

}  // namespace engine
