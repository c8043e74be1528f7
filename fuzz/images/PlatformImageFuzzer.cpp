// Bytes through the platform's own decoding: a picture within the size
// limits, or none, or a refusal. A GIF picture or a format behind another's
// signature that would have a library allocate gigabytes shows as a
// time-out or an out-of-memory report, a write outside a picture as a
// sanitizer's.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "FuzzSupport.h"
#include "content/PNGFile.h"
#include "content/PlatformImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::TexturePtr picture;
    try {
        picture = DecodeWithPlatform(std::span<const std::uint8_t>(data, size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!picture) return 0;
    fuzz_support::Check(picture->Width() >= 1 && picture->Height() >= 1 &&
                            std::int64_t{picture->Width()} * picture->Height() <= PNGImageHeader::kMaxPixels,
                        "a picture outside the limits");
    fuzz_support::Check(picture->Pixels().size() == static_cast<std::size_t>(picture->Width()) * picture->Height() * 4,
                        "the pixels do not fill the picture");
    return 0;
}
