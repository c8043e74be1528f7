/*
 * Chooses the camera the world is drawn through and builds the affine map from world units to
 * screen points, which the header's conversions apply directly or inverted.
 */
#include "engine/Camera.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"

namespace engine {

Camera* Camera::Main() {
    if (!Engine::Exists()) return nullptr;
    Camera* first = nullptr;
    for (SceneObject* root : Engine::Get().RootObjects()) {
        for (Camera* camera : root->GetComponentsInChildren<Camera>()) {
            if (!camera->IsActiveAndEnabled()) continue;
            if (camera->isMain) return camera;
            if (!first) first = camera;
        }
    }
    return first;
}

Affine2 Camera::WorldToScreenMatrix() const {
    const Vec2 screen = Engine::Exists() ? Engine::Get().ScreenSize() : Vec2{720, 1280};
    const float size = orthographicSize > 0 ? orthographicSize : 1;
    // 1280 points at size 6.4 give 1280 / 12.8 = 100 points per unit. On a 720 wide screen an eye
    // at x 1 then shifts by 360 - 100 = 260, so world x 1 lands on 360, the centre.
    const float pixelsPerUnit = screen.y / (2 * size);
    const Vec2 eye = Transform().Position().xy();
    const Vec2 centre = screen * 0.5f;
    return Affine2::Place(centre - eye * pixelsPerUnit, 0, {pixelsPerUnit, pixelsPerUnit});
}

void Camera::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("orthographicSize", orthographicSize);
    fields.Field("isMain", isMain);
}

}  // namespace engine
