#include "data/UnicodeText.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace UnicodeText {

namespace {

// Undecodable bytes travel as these code points (in the low surrogate
// range, which valid UTF-8 never yields) and are written back as the byte.
constexpr char32_t kRawByteBase = 0xDC00;

// Bytes below 0x80 always decode as ASCII, so only 0xDC80 to 0xDCFF can stand for a raw byte.
bool IsRawByte(char32_t c) { return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF; }

// The character database of glibc's built-in C.UTF-8 locale: the same on
// every device, whatever locale the process runs under.
locale_t UnicodeLocale() {
    // Created on the first call and kept for the rest of the run; null if the C library can't
    // supply the locale.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t LowerOf(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    // Without the locale, letters outside ASCII keep their case.
    if (IsRawByte(c) || !UnicodeLocale()) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale()));
}

bool IsSpace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

std::u32string ToLower(std::u32string text) {
    for (char32_t& c : text) c = LowerOf(c);
    return text;
}

std::u32string Decode(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the sequence length: 0xC3 is 110xxxxx, so 2. A stray
        // continuation byte such as 0x80, or 0xF8 and above, gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (valid) {
            result.push_back(c);
            i += length;
        } else {
            // Only the lead byte is given up, so decoding resumes at the very next byte and a
            // valid character there is still found.
            result.push_back(kRawByteBase + lead);
            ++i;
        }
    }
    return result;
}

std::string Encode(std::u32string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char32_t c : text) {
        // Must come before the size tests, or a raw byte would be written as a three-byte
        // sequence.
        if (IsRawByte(c)) {
            result.push_back(static_cast<char>(c - kRawByteBase));
        } else if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

// The result is a view into the caller's text and lives no longer than that text.
std::u32string_view Trim(std::u32string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The decoded temporary lives until the end of the full expression, so the trimmed view is still
// valid while Encode copies from it.
std::string Trim(std::string_view text) { return Encode(Trim(Decode(text))); }

std::size_t Utf16Length(std::u32string_view text) {
    std::size_t units = 0;
    // Characters from U+10000 up take a surrogate pair; a raw byte counts as one unit.
    for (char32_t c : text) units += c >= 0x10000 && !IsRawByte(c) ? 2 : 1;
    return units;
}

}  // namespace UnicodeText
