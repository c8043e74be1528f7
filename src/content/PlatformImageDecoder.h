#pragma once

#include <cstdint>
#include <span>

#include "engine/Texture.h"

// The platform's own image decoding (SDL2_image), for the downloads that
// the loader's PNG and JPEG readers do not take: GIF and BMP, as 8-bit
// RGBA, rows from the top. Their sizes are read from the header first and
// held to the PNG decoder's limits before the library allocates anything.
// Null for any other input and for anything the library refuses. Any thread.
engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes);
