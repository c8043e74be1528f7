#include "engine/widgets/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"

namespace engine {

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = Owner().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled() || !Engine::Exists()) return 1;
    return scaler->ScaleFactor(Engine::Get().ScreenSize());
}

void Canvas::FitToScreen() {
    if (!CoversScreen() || !Engine::Exists()) return;
    RectTransform& transform = Owner().Transform();
    const float scale = ScaleFactor();
    // Placed from the screen's lower-left corner whatever the parent, as a
    // screen canvas ignores its parent's rectangle.
    transform.SetRotation(0);
    transform.SetLocalScale({scale, scale, 1});
    transform.SetPivot({0, 0});
    transform.SetAnchors({0, 0}, {0, 0});
    transform.SetSizeDelta(Engine::Get().ScreenSize() * (1 / scale));
    Affine2 world = Affine2::Place({}, 0, {scale, scale});
    transform.SetWorldPlacement(world, transform.WorldZ());
}

void Canvas::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("renderMode", renderMode);
    fields.Field("sortingOrder", sortingOrder);
    fields.Field("sortingLayer", sortingLayer);
}

float CanvasScaler::ScaleFactor(Vec2 screenSize) const {
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screenSize.x > 0) || !(screenSize.y > 0)) {
        return 1;
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("referenceResolution", referenceResolution);
    fields.Field("matchWidthOrHeight", matchWidthOrHeight);
}

}  // namespace engine
