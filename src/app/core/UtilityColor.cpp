/*
 * Converts between packed integers, hexadecimal text and the float colours the rest works with.
 * The packed forms are split by Unpack and joined by ToColor, while HexToColor reads alpha first
 * and ColorToHex writes it last, so the output of one is not valid input for the other.
 */
#include "app/core/UtilityColor.h"

#include <charconv>

#include "app/core/UtilityFormat.h"
#include "engine/Log.h"

namespace Utility {

namespace {

Color32 Unpack(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 24)};
}

// Both characters must be digits: from_chars stops at the first other one, so "1G" ends early and
// is refused by the pointer check.
std::optional<std::uint8_t> HexByte(std::string_view pair) {
    std::uint8_t value = 0;
    const auto result = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
    if (result.ec != std::errc() || result.ptr != pair.data() + pair.size()) return std::nullopt;
    return value;
}

}  // namespace

Color ColorFrom(std::uint32_t packed) {
    // This case does not round-trip: 0 becomes opaque black, which packs again with its alpha byte
    // set.
    if (packed == 0) return {0, 0, 0, 1};
    return ToFloatColor(Unpack(packed));
}

Color ColorFrom(std::int64_t packed) { return ColorFrom(static_cast<std::uint32_t>(packed & 0xFFFFFFFF)); }

std::uint32_t ToColor(Color32 c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

std::uint32_t ToColor(Color c) { return ToColor(ToByteColor(c)); }

std::string ColorToHex(Color32 c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t byte : {c.r, c.g, c.b, c.a}) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::optional<Color> HexToColor(std::string_view text) {
    std::uint8_t bytes[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<std::uint8_t> byte = text.size() >= 8 ? HexByte(text.substr(2 * i, 2)) : std::nullopt;
        if (!byte) {
            engine::Log::Error("Utility::HexToColor() not a colour: \"" + std::string(text) + "\"");
            return std::nullopt;
        }
        bytes[i] = *byte;
    }
    // Alpha was read first but is the last field: "80FF0000" becomes red FF, green 00, blue 00,
    // alpha 80.
    return ToFloatColor({bytes[1], bytes[2], bytes[3], bytes[0]});
}

std::string ColorText(std::string_view text, std::uint32_t packed) {
    return SFormat("<color=#{0}>{1}</color>", ColorToHex(ToByteColor(ColorFrom(packed))), text);
}

}  // namespace Utility
