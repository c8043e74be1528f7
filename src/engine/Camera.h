#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Fields;

// An orthographic camera looking down -z at the world's x-y plane from its
// object's position: the screen's height shows twice `orthographicSize`
// world units, and the camera's position is the screen's centre. World
// sprites and world canvases are drawn through the main camera.
class Camera : public Component {
public:
    float orthographicSize = 6.4f;
    // Among several cameras the main one is the first live one so flagged,
    // else the first live camera.
    bool isMain = true;

    static Camera* Main();

    // World units to screen points (lower-left origin) and back, for a
    // screen of the engine's size.
    Affine2 WorldToScreenMatrix() const;
    Vec2 WorldToScreen(Vec2 world) const { return WorldToScreenMatrix().Apply(world); }
    Vec2 ScreenToWorld(Vec2 screen) const { return WorldToScreenMatrix().Inverse().Apply(screen); }

    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
