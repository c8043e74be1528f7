#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

// The first picture of a GIF file, decoded by giflib to 8-bit RGBA at the
// picture's own size, rows from the top; its transparent colour, when its
// graphic control names one, has alpha 0. The picture must lie inside the
// canvas, and both must be within the PNG decoder's limits; its size is
// checked before anything is allocated for it, and so is what its data can
// fill: a file of a few bytes that claims a large picture is refused
// unread. No other picture of the file is read. Throws std::runtime_error
// with the reason. Any thread.
struct GIFPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
GIFPixels DecodeGIF(std::span<const std::uint8_t> file);
