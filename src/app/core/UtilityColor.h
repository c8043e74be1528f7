#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/Color.h"

// Packed colours: alpha, red, green, blue from the most significant byte down.
namespace Utility {

// 0 is opaque black; any other value keeps its alpha byte as it stands, so a
// value whose top byte is 0 is fully transparent.
Color ColorFrom(std::uint32_t packed);
// Only the low 32 bits count.
Color ColorFrom(std::int64_t packed);

std::uint32_t ToColor(Color32 c);
std::uint32_t ToColor(Color c);

// Eight upper-case hexadecimal digits in the order red, green, blue, alpha,
// as rich-text colour tags take them.
std::string ColorToHex(Color32 c);
// Reads alpha, red, green, blue (AARRGGBB), the order of the colour lists of
// the localised texts; characters past the eighth are ignored. Fewer than
// eight characters or a non-hexadecimal pair are logged and give none.
std::optional<Color> HexToColor(std::string_view text);

// "<color=#RRGGBBAA>text</color>".
std::string ColorText(std::string_view text, std::uint32_t packed);

}  // namespace Utility
