// The composite formatter with a fuzzed format text over arguments of every
// kind, extremes included. A format that does not fit is returned as it
// stands; nothing may read past what it wrote.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "app/core/UtilityFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    using Utility::FormatArg;
    static const FormatArg args[] = {
        FormatArg(1234567),
        FormatArg(-0.5),
        FormatArg(1.25f),
        FormatArg("text"),
        FormatArg(std::numeric_limits<std::int64_t>::min()),
        FormatArg(std::numeric_limits<std::uint64_t>::max()),
        FormatArg(std::numeric_limits<double>::max()),
        FormatArg(-std::numeric_limits<double>::denorm_min()),
        FormatArg(std::nan("")),
        FormatArg(-std::numeric_limits<float>::infinity()),
    };
    const std::string_view format = fuzz_support::Text(data, size);
    const std::string text = Utility::Format(format, args);
    // Each item writes a bounded text: at most the 309 integer digits of a
    // double, their separators and 99 fraction digits.
    fuzz_support::Check(text.size() <= format.size() * 512 + 16, "a text far longer than its format");
    return 0;
}
