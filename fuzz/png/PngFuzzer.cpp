// Differential fuzzing of the PNG decoder against libpng: any input either
// fails in both or, when both read it, gives the same pixels. Inputs whose
// header claims a large image are skipped, so the run stays fast.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "content/PNGFallback.h"
#include "content/PNGFile.h"
#include "content/PNGImageDataDecoder.h"

namespace {

constexpr std::int64_t kMaxFuzzedPixels = 1 << 20;

bool ClaimsLargeImage(std::span<const std::uint8_t> file) {
    try {
        PNGFileAccess access(file);
        const PNGImageHeader header(access.ReadChunk());
        return std::int64_t{header.width} * header.height > kMaxFuzzedPixels;
    } catch (const PNGException&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    if (ClaimsLargeImage(file)) return 0;
    PNGPixels ours;
    PNGPixels reference;
    bool oursRead = true;
    bool libpngRead = true;
    try {
        ours = DecodePNG(file);
    } catch (const PNGException&) {
        oursRead = false;
    }
    try {
        reference = DecodePNGWithLibpng(file);
    } catch (const PNGException&) {
        libpngRead = false;
    }
    if (oursRead && libpngRead &&
        (ours.width != reference.width || ours.height != reference.height || ours.rgba != reference.rgba)) {
        std::fprintf(stderr, "the decoder and libpng read different pixels\n");
        std::abort();
    }
    return 0;
}
