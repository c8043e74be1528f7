/*
 * Builds 2-D affine maps from translation, rotation and scale, chains and inverts them, and reads
 * rotation and scale back out.
 */
#include "engine/Math.h"

#include <numbers>

namespace engine {

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
}

Affine2 Affine2::Place(Vec2 translation, float degrees, Vec2 scale) {
    const float radians = degrees / kDegrees;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {cosine * scale.x, sine * scale.x, -sine * scale.y, cosine * scale.y, translation.x, translation.y};
}

Affine2 Affine2::Inverse() const {
    const float determinant = a * d - b * c;
    // A map with a zero scale has no inverse; this result sends every point to (-tx, -ty) instead
    // of dividing by zero.
    if (determinant == 0) return {0, 0, 0, 0, -tx, -ty};
    const float ia = d / determinant;
    const float ib = -b / determinant;
    const float ic = -c / determinant;
    const float id = a / determinant;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// The product applies inner first, then outer.
Affine2 operator*(const Affine2& outer, const Affine2& inner) {
    return {outer.a * inner.a + outer.c * inner.b,
            outer.b * inner.a + outer.d * inner.b,
            outer.a * inner.c + outer.c * inner.d,
            outer.b * inner.c + outer.d * inner.d,
            outer.a * inner.tx + outer.c * inner.ty + outer.tx,
            outer.b * inner.tx + outer.d * inner.ty + outer.ty};
}

float Affine2::RotationDegrees() const { return std::atan2(b, a) * kDegrees; }

Vec2 Affine2::Scale() const {
    const float sx = std::sqrt(a * a + b * b);
    const float determinant = a * d - b * c;
    // The determinant is the product of both scales, so dividing by the x length leaves y with the
    // sign: a scale of (-2, 3) reads back as (2, -3).
    return {sx, sx == 0 ? 0 : determinant / sx};
}

}  // namespace engine
