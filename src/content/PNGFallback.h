#pragma once

#include <cstdint>
#include <span>

#include "content/PNGImageDataDecoder.h"

// Every PNG form the decoder does not read itself (palettes, grey, RGB,
// 16-bit and sub-byte samples, interlacing), decoded by libpng and expanded
// to 8-bit RGBA, rows from the top, so that each comes out with its real
// colours. For 8-bit RGBA without interlacing no transform applies, so the
// result is libpng's own reading of the file. The header's limits hold here
// too. Throws PNGException with libpng's message. Any thread.
PNGPixels DecodePNGWithLibpng(std::span<const std::uint8_t> file);
