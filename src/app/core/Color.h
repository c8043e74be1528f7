#pragma once

#include <cstdint>

#include "engine/Color.h"

// A colour with float components from 0 to 1: the engine's.
using Color = engine::Color;

// A colour of four bytes.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

// A byte becomes its value divided by 255; a component is clamped to 0..1
// and rounded to the nearest byte, so byte colours survive the round trip.
Color ToFloatColor(Color32 c);
Color32 ToByteColor(Color c);
