/*
 * Keeps the orientation as two angles and derives the three axes from them on demand. Each update
 * first settles whether the view is being turned, then changes the angles, then moves along the
 * new axes, so a turn already steers the same frame's motion. Look keeps the looking flag and the
 * cursor lock in step.
 */
#include "app/components/FlyCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

using engine::Input;
using engine::Key;
using engine::Vec3;

namespace {

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180; }

// +1, -1 or 0 as either of the keys of each direction is held.
float Axis(const Input& input, Key plus, Key plusToo, Key minus, Key minusToo) {
    // Two keys of one direction count once, and opposite directions cancel to 0.
    float axis = 0;
    if (input.KeyHeld(plus) || input.KeyHeld(plusToo)) axis += 1;
    if (input.KeyHeld(minus) || input.KeyHeld(minusToo)) axis -= 1;
    return axis;
}

}  // namespace

// The turn rotates about the world's up axis, the tilt about the left axis
// (a positive tilt looks up), the tilt first.
Vec3 FlyCamera::Forward() const {
    // With both angles 0 this is (0, 0, 1); a turn of 90 gives (1, 0, 0) and a tilt of 90 gives
    // (0, 1, 0).
    const float yaw = Radians(rotationX);
    const float pitch = Radians(rotationY);
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

Vec3 FlyCamera::Right() const {
    // The tilt is left out, so this axis stays level and moving sideways never changes the height.
    const float yaw = Radians(rotationX);
    return {std::cos(yaw), 0, -std::sin(yaw)};
}

Vec3 FlyCamera::Up() const {
    const float yaw = Radians(rotationX);
    const float pitch = Radians(rotationY);
    return {-std::sin(pitch) * std::sin(yaw), std::cos(pitch), -std::sin(pitch) * std::cos(yaw)};
}

void FlyCamera::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("movementSpeed", movementSpeed);
    fields.Field("fastMovementSpeed", fastMovementSpeed);
    fields.Field("freeLookSensitivity", freeLookSensitivity);
    fields.Field("zoomSensitivity", zoomSensitivity);
    fields.Field("fastZoomSensitivity", fastZoomSensitivity);
    fields.Field("looking", looking);
    fields.Field("rotationX", rotationX);
    fields.Field("rotationY", rotationY);
}

void FlyCamera::OnUpdate() {
    const Input& input = Input::Get();
    const float dt = engine::Time::DeltaTime();
    const bool fast = input.KeyHeld(Key::Shift);

    Look(input.MouseButtonHeld(engine::MouseButton::Right));
    if (looking) {
        const engine::Vec2 motion = input.MouseMotion();
        rotationX += motion.x * freeLookSensitivity * dt;
        // The limits stop the view from tipping over backwards. The turn needs none, as sine and
        // cosine repeat.
        rotationY = std::clamp(rotationY + motion.y * freeLookSensitivity * dt, -90.0f, 90.0f);
    }

    const float speed = (fast ? fastMovementSpeed : movementSpeed) * dt;
    Vec3 move = Right() * Axis(input, Key::D, Key::Right, Key::A, Key::Left) +
                Forward() * Axis(input, Key::W, Key::Up, Key::S, Key::Down) +
                Up() * Axis(input, Key::Q, Key::Q, Key::E, Key::E);
    move = move * speed + Vec3{0, Axis(input, Key::R, Key::PageUp, Key::F, Key::PageDown) * speed, 0};
    // Wheel steps are amounts, not rates, so they are not scaled by the frame time: one step moves
    // 10 units by default, or 50 with Shift.
    move = move + Forward() * (input.WheelSteps() * (fast ? fastZoomSensitivity : zoomSensitivity));

    engine::RectTransform& transform = Transform();
    if (!(move == Vec3{})) transform.SetPosition(transform.Position() + move);
}

// No update follows to notice the button's release, so the cursor must be freed here.
void FlyCamera::OnDisable() { Look(false); }

void FlyCamera::Look(bool wanted) {
    // Both are compared because the flag is also a described field and can be true before the
    // cursor was ever locked.
    if (looking == wanted && Input::Get().CursorLocked() == wanted) return;
    looking = wanted;
    Input::Get().SetCursorLocked(wanted);
}
