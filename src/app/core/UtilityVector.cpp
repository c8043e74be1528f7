/*
 * Rotates points in the plane, converts small vector, box and byte forms, and evaluates cubic
 * curves between two middle points out of four. The vector versions of the cubic apply the scalar
 * one to each component.
 */
#include "app/core/UtilityVector.h"

#include <cmath>
#include <numbers>

namespace Utility {

using engine::Vec2;
using engine::Vec3;

Vec3 RotateVector2D(Vec3 point, Vec3 origin, float angle) {
    const float radians = angle * std::numbers::pi_v<float> / 180;
    const float c = std::cos(radians), s = std::sin(radians);
    const float x = point.x - origin.x, y = point.y - origin.y;
    // The offset from the origin is turned and then added back: (2, 0) about (1, 0) by 90 degrees
    // has offset (1, 0), which becomes (0, 1) and gives (1, 1), up to rounding.
    return {origin.x + x * c - y * s, origin.y + x * s + y * c, point.z};
}

Vec2 ToVector2(std::span<const float> list) {
    return {list.size() > 0 ? list[0] : 0.0f, list.size() > 1 ? list[1] : 0.0f};
}

engine::Rect ToRect(const Bounds& bounds) { return {bounds.Min().xy(), bounds.Size().xy()}; }

// Each byte is masked out and moved to its mirrored place: 0x11223344 becomes 0x44332211.
std::uint32_t ReverseBytes(std::uint32_t value) {
    return (value & 0x000000FFu) << 24 | (value & 0x0000FF00u) << 8 | (value & 0x00FF0000u) >> 8 |
           (value & 0xFF000000u) >> 24;
}

float ScalarCubicInterpolate(float y0, float y1, float y2, float y3, float mu) {
    // Coefficients of the cubic in falling powers of mu. At mu 0 only y1 is left; at mu 1 the
    // factors of y0, y1 and y3 cancel and leave y2.
    const float a0 = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float a1 = y0 - 2.5f * y1 + 2 * y2 - 0.5f * y3;
    const float a2 = -0.5f * y0 + 0.5f * y2;
    return a0 * mu * mu * mu + a1 * mu * mu + a2 * mu + y1;
}

Vec2 Vector2CubicInterpolate(Vec2 y0, Vec2 y1, Vec2 y2, Vec2 y3, float mu) {
    return {ScalarCubicInterpolate(y0.x, y1.x, y2.x, y3.x, mu), ScalarCubicInterpolate(y0.y, y1.y, y2.y, y3.y, mu)};
}

Vec3 Vector3CubicInterpolate(Vec3 y0, Vec3 y1, Vec3 y2, Vec3 y3, float mu) {
    return {ScalarCubicInterpolate(y0.x, y1.x, y2.x, y3.x, mu), ScalarCubicInterpolate(y0.y, y1.y, y2.y, y3.y, mu),
            ScalarCubicInterpolate(y0.z, y1.z, y2.z, y3.z, mu)};
}

Vec3 HermiteInterpolate(Vec3 y0, Vec3 y1, Vec3 y2, Vec3 y3, float mu, float tension, float bias) {
    const float mu2 = mu * mu, mu3 = mu2 * mu;
    const float share = (1 - tension) / 2;
    // With tension 0 and bias 0 this is (y2 - y0) / 2, the same tangent as in the cubic above.
    const Vec3 m0 = ((y1 - y0) * (1 + bias) + (y2 - y1) * (1 - bias)) * share;
    const Vec3 m1 = ((y2 - y1) * (1 + bias) + (y3 - y2) * (1 - bias)) * share;
    const float h00 = 2 * mu3 - 3 * mu2 + 1;
    const float h10 = mu3 - 2 * mu2 + mu;
    // Here h01 weighs the end tangent m1 and h11 the end point y2, so the two must not be swapped
    // in the sum. At mu 1 only h11 is 1 and the others are 0.
    const float h01 = mu3 - mu2;
    const float h11 = -2 * mu3 + 3 * mu2;
    return y1 * h00 + m0 * h10 + m1 * h01 + y2 * h11;
}

}  // namespace Utility
