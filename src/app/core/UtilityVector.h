#pragma once

#include <cstdint>
#include <span>

#include "engine/Math.h"

// Vector and spline routines.
namespace Utility {

// An axis-aligned box, by its centre and half its size.
struct Bounds {
    engine::Vec3 center;
    engine::Vec3 extents;

    engine::Vec3 Min() const { return center - extents; }
    engine::Vec3 Size() const { return extents * 2; }
};

// `point` turned about `origin` by `angle` degrees around the z axis,
// counter-clockwise; z stays.
engine::Vec3 RotateVector2D(engine::Vec3 point, engine::Vec3 origin, float angle);
// Elements 0 and 1; missing ones count as 0.
engine::Vec2 ToVector2(std::span<const float> list);
// The rectangle at the box's least x and y, as big as the box in x and y.
engine::Rect ToRect(const Bounds& bounds);
// The four bytes in reverse order.
std::uint32_t ReverseBytes(std::uint32_t value);

// The Catmull-Rom spline through y1 (mu 0) and y2 (mu 1), y0 and y3 giving
// the tangents; per component for vectors.
float ScalarCubicInterpolate(float y0, float y1, float y2, float y3, float mu);
engine::Vec2 Vector2CubicInterpolate(engine::Vec2 y0, engine::Vec2 y1, engine::Vec2 y2, engine::Vec2 y3, float mu);
engine::Vec3 Vector3CubicInterpolate(engine::Vec3 y0, engine::Vec3 y1, engine::Vec3 y2, engine::Vec3 y3, float mu);
// The Hermite curve from y1 to y2: `tension` 1 flattens the tangents, -1
// doubles them; `bias` leans them towards the segment before (> 0) or after.
engine::Vec3 HermiteInterpolate(engine::Vec3 y0, engine::Vec3 y1, engine::Vec3 y2, engine::Vec3 y3, float mu, float tension,
                                float bias);

}  // namespace Utility
