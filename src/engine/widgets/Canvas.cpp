/*
 * Works out which part of the screen a canvas covers and how far its contents are scaled to fill
 * it. FitToScreen takes the area from ScreenArea and the scale from the scaler on the same object,
 * then writes both into the transform. Without an engine nothing is fitted and the scale is 1.
 */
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
    return scaler->ScaleFactor(ScreenArea().size);
}

Rect Canvas::ScreenArea() const {
    const Vec2 screen = Engine::Exists() ? Engine::Get().ScreenSize() : Vec2{};
    const RectTransform& transform = Owner().Transform();
    const Vec2 low = transform.AnchorMin(), high = transform.AnchorMax();
    if (low == high) return {{}, screen};
    const Vec2 min{screen.x * low.x, screen.y * low.y};
    // On a 720 by 1280 screen, anchors (0, 0.1) and (1, 1) give a corner at (0, 128) and a size of
    // 720 by 1152.
    return {min, Vec2{screen.x * high.x, screen.y * high.y} - min};
}

void Canvas::FitToScreen() {
    if (!CoversScreen() || !Engine::Exists()) return;
    RectTransform& transform = Owner().Transform();
    const Rect area = ScreenArea();
    const float scale = ScaleFactor();
    // Placed on the screen whatever the parent, as a screen canvas ignores
    // its parent's rectangle; the anchors stay for whoever sets them.
    transform.SetRotation(0);
    transform.SetLocalScale({scale, scale, 1});
    transform.SetPivot({0, 0});
    // Size times scale must give the area again: 1440 points at scale 2 are laid out as 720.
    transform.SetSize(area.size * (1 / scale));
    Affine2 world = Affine2::Place(area.min, 0, {scale, scale});
    transform.SetWorldPlacement(world, transform.WorldZ());
}

void Canvas::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("renderMode", renderMode);
    fields.Field("sortingOrder", sortingOrder);
    fields.Field("sortingLayer", sortingLayer);
}

float CanvasScaler::ScaleFactor(Vec2 screenSize) const {
    // Written as a negated test so that NaN is caught too. It keeps the divisions and logarithms
    // below valid.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screenSize.x > 0) || !(screenSize.y > 0)) {
        return 1;
    }
    if (screenMatchMode == ScreenMatchMode::Expand) {
        return std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y);
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // A 1440 by 1280 screen against 720 by 1280 gives logarithms 1 and 0; match 0.5 blends them to
    // 0.5, a factor of about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("screenMatchMode", screenMatchMode);
    fields.Field("referenceResolution", referenceResolution);
    fields.Field("matchWidthOrHeight", matchWidthOrHeight);
}

}  // namespace engine
