// The banned-word list: the input up to its first line feed is the text of
// "BannedKeywords.txt", the rest is a text checked and filtered against it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "data/BadWordFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz_support::Text(data, size);
    const std::size_t split = input.find('\n');
    const std::string_view words = input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? words : input.substr(split + 1);
    const BadWordList list(words);
    // A text without a banned word passes the filter unchanged.
    if (!list.ContainsBadWord(text)) fuzz_support::Check(list.FilterString(text) == text, "a clean text was changed");
    else list.FilterString(text);
    return 0;
}
