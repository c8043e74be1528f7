#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

// A JPEG file decoded by libjpeg-turbo to packed 8-bit RGB, rows from the
// top. Grey and CMYK files are converted by the library. Images wider or
// higher than the PNG decoder's limits, or with more pixels, are refused
// before anything is allocated for them. Throws std::runtime_error with the
// library's message. Any thread.
struct JPEGPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
JPEGPixels DecodeJPEG(std::span<const std::uint8_t> file);
