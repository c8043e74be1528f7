/*
 * Converts colours between byte and float components, one channel at a time.
 */
#include "app/core/Color.h"

#include <algorithm>
#include <cmath>

namespace {

float ToComponent(std::uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

std::uint8_t ToByte(float component) {
    // NaN counts as 0.
    const float clamped = component > 0.0f ? std::min(component, 1.0f) : 0.0f;
    // The clamp keeps the product within 0 to 255, so the cast cannot wrap; 0.5 gives 127.5, which
    // lround takes up to 128.
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

Color ToFloatColor(Color32 c) { return {ToComponent(c.r), ToComponent(c.g), ToComponent(c.b), ToComponent(c.a)}; }

Color32 ToByteColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
