#pragma once

// The match is laid out in the pixels of its 720 × 1280 design, while the
// distances its effects move by are world units of 100 such pixels, the
// unit its sprites are drawn at. A label rising 0.2 units rises 20 pixels.
inline constexpr float kPixelsPerWorldUnit = 100;

constexpr float WorldUnits(float units) { return units * kPixelsPerWorldUnit; }
