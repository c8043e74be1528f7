#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// A development tool: flies its object (a camera) through the scene from a
// desktop keyboard and mouse. A/D or left/right move along its right axis,
// W/S or up/down along its forward axis, Q/E along its own up axis, R or
// Page Up and F or Page Down along the world's up axis; Shift goes fast.
// Holding the right mouse button hides and locks the cursor and turns the
// view; the wheel moves along the forward axis.
//
// The orientation is `rotationX` (turn about the world's up axis) and
// `rotationY` (tilt, -90..90), kept here: the engine's camera looks straight
// down its z axis, so only the motion in the world's x-y plane shows there.
class FlyCamera : public engine::Component {
public:
    float movementSpeed = 10;
    float fastMovementSpeed = 100;
    // Degrees per second per pixel of mouse motion.
    float freeLookSensitivity = 90;
    float zoomSensitivity = 10;
    float fastZoomSensitivity = 50;
    bool looking = false;
    float rotationX = 80;
    float rotationY = -80;

    // Unit axes of the current orientation, y being the world's up.
    engine::Vec3 Forward() const;
    engine::Vec3 Right() const;
    engine::Vec3 Up() const;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    void Look(bool wanted);
};
