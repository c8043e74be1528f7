#pragma once

#include <cstdint>
#include <span>

#include "engine/Texture.h"

// The platform's own image decoding, for the downloads that the loader's
// PNG and JPEG readers do not take, as 8-bit RGBA, rows from the top: GIF
// (its first picture) by giflib, BMP by SDL2_image's BMP reader. Each
// format goes to its own reader, chosen by the file's full signature
// ("GIF87a", "GIF89a", "BM"), never to SDL2_image's guess, which would take
// any format it knows from bytes behind a signature of one of these; its
// GIF reader is not used, as small crafted files within every limit have
// it free memory it does not own. Every size the file claims is held to the PNG decoder's limits
// before anything is allocated for it. Null for any other input and for
// anything the readers refuse; a GIF's refusal is thrown as
// std::runtime_error with the reason. Any thread.
engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes);
