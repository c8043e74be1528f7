#pragma once

#include <string>
#include <string_view>

// UTF-8 texts as the players type them, compared the same way on every
// device. Bytes that are not valid UTF-8 are kept as they are, one per
// character, so nothing a player typed is lost.
namespace UnicodeText {

// Each character replaced by its lower-case form (simple one-to-one mapping
// of the Unicode character database, the same on every device).
std::u32string ToLower(std::u32string text);

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);

// The text without the Unicode white space at both ends.
std::u32string_view Trim(std::u32string_view text);
std::string Trim(std::string_view text);

// The number of 16-bit units the characters take in UTF-16.
std::size_t Utf16Length(std::u32string_view text);

}  // namespace UnicodeText
