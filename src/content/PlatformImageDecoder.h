#pragma once

#include <cstdint>
#include <span>

#include "engine/Texture.h"

// The platform's own image decoding, for the downloads that the loader's
// PNG and JPEG readers do not take, rows from the top: GIF (its first
// picture) by giflib and BMP by SDL2_image's BMP reader, as 8-bit RGBA; a
// JPEG that opens with a marker other than JFIF's or Exif's by the loader's
// bounded JPEG decoder, as 8-bit RGB. Each format goes to its own reader,
// chosen by the file's full signature ("GIF87a", "GIF89a", "BM", FF D8 FF),
// never to SDL2_image's guess, which would take
// any format it knows from bytes behind a signature of one of these; its
// GIF reader is not used, as small crafted files within every limit have
// it free memory it does not own. Every size the file claims is held to the PNG decoder's limits
// before anything is allocated for it. Null for any other input and for
// anything the readers refuse; a GIF's or a JPEG's refusal is thrown as
// std::runtime_error with the reason. Any thread.
engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes);
