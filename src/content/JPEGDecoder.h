#pragma once

#include <chrono>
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

// Each scan of a progressive file is decoded over the whole image, so a
// small file of many scans can hold a core for minutes: a file is refused
// past this many scans (a progressive picture of this world has about ten)
// or when its decoding has run this long.
struct JPEGLimits {
    int maxScans = 100;
    std::chrono::milliseconds maxTime{5000};
};
JPEGPixels DecodeJPEG(std::span<const std::uint8_t> file, const JPEGLimits& limits = {});
