// The zlib codec: any stream inflates within its cap or is refused, and any
// bytes come back unchanged through Compress and Decompress.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

#include "FuzzSupport.h"
#include "app/core/UtilityCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    constexpr std::size_t kCap = 1 << 20;
    const std::span<const std::uint8_t> input(data, size);
    if (const auto inflated = Utility::Decompress(input, kCap)) {
        fuzz_support::Check(inflated->size() <= kCap, "inflated past the cap");
    }
    const auto deflated = Utility::Compress(input, 6);
    fuzz_support::Check(deflated.has_value(), "compression failed");
    const auto back = Utility::Decompress(*deflated, size);
    fuzz_support::Check(back && std::equal(back->begin(), back->end(), input.begin(), input.end()), "no round trip");
    return 0;
}
