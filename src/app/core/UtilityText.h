#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text case and text encodings. Case changes touch ASCII letters only; other
// characters (Korean has no case) stay as they are.
namespace Utility {

// The text without the white space at both ends.
std::string_view Trim(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The first character in upper case and the rest in lower case; a text of
// fewer than two characters all in upper case.
std::string FirstLetterToUpper(std::string_view text);
// The same, with the rest unchanged.
std::string ToTitleCase(std::string_view text);

// Base64 of the standard alphabet with its trailing "=" signs.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
std::string EncodeBase64(std::string_view text);
// The decoded bytes as text; invalid Base64 is logged and gives none.
std::optional<std::string> DecodeBase64(std::string_view base64);

// Pairs of hexadecimal digits as bytes; an odd length or a bad pair is logged
// and gives none.
std::optional<std::vector<std::uint8_t>> ConvertHexStringToByteArray(std::string_view hex);

}  // namespace Utility
