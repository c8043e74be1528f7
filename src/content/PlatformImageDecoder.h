#pragma once

#include <cstdint>
#include <span>

#include "engine/Texture.h"

// The platform's own image decoding (SDL2_image), for the downloads that
// the loader's PNG and JPEG readers do not take: GIF (its first picture)
// and BMP, as 8-bit RGBA, rows from the top. Each format goes to its own
// reader, chosen by the file's full signature ("GIF87a", "GIF89a", "BM"),
// never to the library's guess, which would take any format it knows from
// bytes behind a signature of one of these. Every size the file claims (a
// GIF's canvas and each of its pictures, a BMP's image) is held to the PNG
// decoder's limits before the library allocates anything. Null for any
// other input and for anything the library refuses. Any thread.
engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes);
