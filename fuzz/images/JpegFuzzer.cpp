// A JPEG file through the decoder with its usual limits: it decodes to
// exactly width x height RGB pixels within the size limits, or is refused
// with an error; a file of many scans is refused by their count, not after
// minutes of one core (libFuzzer's time-out reports that).
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "FuzzSupport.h"
#include "content/JPEGDecoder.h"
#include "content/PNGFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const JPEGPixels pixels = DecodeJPEG(std::span<const std::uint8_t>(data, size));
        fuzz_support::Check(pixels.width >= 1 && pixels.height >= 1 && pixels.width <= PNGImageHeader::kMaxSide &&
                                pixels.height <= PNGImageHeader::kMaxSide,
                            "a decoded size outside the limits");
        fuzz_support::Check(pixels.rgb.size() == static_cast<std::size_t>(pixels.width) * pixels.height * 3,
                            "the pixels do not fill the image");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
