/*
 * Changes the case of text, trims it, and converts bytes to and from Base64 and hexadecimal. Case
 * and white space go through small ASCII helpers, while OpenSSL's block routines do the Base64
 * work. Those routines write into buffers sized beforehand, and the strings are then cut to their
 * true length. Both decoders check their input strictly and give either the whole result or none.
 */
#include "app/core/UtilityText.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/core/UtilityFormat.h"
#include "engine/Log.h"

namespace Utility {

namespace {

// ASCII only, as the "C" locale the program runs in has it, without a call
// into the locale per character: the data files' parsers come through here.
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string AllUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Upper(c);
    return out;
}

bool IsBase64Character(char c) {
    // The cast is needed because isalnum is undefined for a negative char, which a byte above 127
    // is where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

// The standard form only: whole groups of four, "=" only as the last one or
// two characters.
bool IsCanonicalBase64(std::string_view text) {
    // Empty text passes this and the checks below, so it decodes to an empty string rather than
    // none.
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    // At most two closing signs are set aside, so any other "=" fails here: "QQ==" has only "QQ"
    // checked, while "Q===" still has one "=" among its first two characters.
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        if (!IsBase64Character(text[i])) return false;
    }
    return true;
}

}  // namespace

// The result points into the caller's characters and is valid only as long as they are; text of
// nothing but white space gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string FirstLetterToUpper(std::string_view text) {
    // Taking the short texts here also keeps front() from being called on an empty one.
    if (text.size() < 2) return AllUpper(text);
    std::string out(1, Upper(text.front()));
    for (char c : text.substr(1)) out += Lower(c);
    return out;
}

std::string ToTitleCase(std::string_view text) {
    if (text.size() < 2) return AllUpper(text);
    return Upper(text.front()) + std::string(text.substr(1));
}

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    // Four characters for each begun group of three bytes, plus one for the zero the encoder
    // writes at the end. Five bytes need 4 * (7 / 3) + 1 = 9; the encoder reports 8, and the
    // resize drops the terminator.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string EncodeBase64(std::string_view text) {
    return EncodeBase64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> DecodeBase64(std::string_view base64) {
    // Checked first because the block decoder by itself tolerates white space around the text.
    // Past this check the length is a multiple of four, which the buffer size below relies on.
    if (!IsCanonicalBase64(base64)) {
        engine::Log::Error("Utility::DecodeBase64() not Base64: \"" + std::string(base64) + "\"");
        return std::nullopt;
    }
    std::string out(base64.size() / 4 * 3 + 1, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(base64.data()),
                                        static_cast<int>(base64.size()));
    if (written < 0) {
        engine::Log::Error("Utility::DecodeBase64() not Base64: \"" + std::string(base64) + "\"");
        return std::nullopt;
    }
    // The block decoder counts the padding as zero bytes.
    const std::size_t padding = base64.ends_with("==") ? 2 : base64.ends_with('=') ? 1 : 0;
    // For "QUI=" the decoder reports three bytes, one of them padding, so two remain: "AB".
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

std::optional<std::vector<std::uint8_t>> ConvertHexStringToByteArray(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        engine::Log::Error(SFormat("The binary key cannot have an odd number of digits: {0}", hex));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        std::uint8_t byte = 0;
        const auto result = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // from_chars succeeds as soon as it has read one digit, so the end pointer must be tested
        // too: "1g" would otherwise pass as 1, and the "0x" of a prefix as 0.
        if (result.ec != std::errc() || result.ptr != hex.data() + i + 2) {
            engine::Log::Error("Utility::ConvertHexStringToByteArray() not hexadecimal: \"" + std::string(hex) + "\"");
            return std::nullopt;
        }
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace Utility
