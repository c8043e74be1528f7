/*
 * Escapes and colours label text, and measures or cuts it without counting tags. VisibleLength and
 * TypedPrefix walk the bytes alike: they ask TagLength first and otherwise step over one UTF-8
 * character. A count from the one can therefore serve as the cut for the other.
 */
#include "ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace RichText {

namespace {
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// Clamped before scaling, so 1.5 gives 255 and -0.2 gives 0; 0.5 scales to 127.5 and rounds to
// 128.
int Channel(float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// The length of the tag that starts at `at` ("<color=...>" or "</color>"),
// or 0 when no tag starts there (a lone '<', or one escaped by Escape).
std::size_t TagLength(std::string_view text, std::size_t at) {
    if (text[at] != '<') return 0;
    const std::string_view rest = text.substr(at);
    if (!rest.starts_with("<color=") && !rest.starts_with("</color>")) return 0;
    const std::size_t end = rest.find('>');
    // A tag that is never closed by '>' counts as ordinary text.
    return end == std::string_view::npos ? 0 : end + 1;
}

// The bytes of the UTF-8 character that starts with `lead`.
std::size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

std::string Escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        escaped += c;
        if (c == '<') escaped += kZeroWidthSpace;
    }
    return escaped;
}

std::string Colored(std::string_view text, engine::Color color) {
    // Eight digits and the terminating null; Channel stays within 0 to 255, so two digits each are
    // enough.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", Channel(color.r), Channel(color.g), Channel(color.b),
                  Channel(color.a));
    return "<color=#" + std::string(hex) + ">" + std::string(text) + "</color>";
}

std::size_t VisibleLength(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t tag = TagLength(text, at)) {
            at += tag;
            continue;
        }
        // A truncated last character may carry `at` past the end; the loop then stops and the
        // character still counts as one.
        at += CharacterLength(static_cast<unsigned char>(text[at]));
        ++count;
    }
    return count;
}

std::string TypedPrefix(std::string_view text, std::size_t visible) {
    std::string typed;
    int open = 0;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t tag = TagLength(text, at)) {
            const bool closing = text[at + 1] == '/';
            if (closing && open == 0) {
                at += tag;  // a closing without its opening colours nothing
                continue;
            }
            open += closing ? -1 : 1;
            typed.append(text.substr(at, tag));
            at += tag;
            continue;
        }
        // Tested after the tags, so tags right at the cut are still copied. A coloured "ab" cut at
        // 1 keeps its opening tag and the "a", and the loop at the end adds the closing.
        if (shown == visible) break;
        const std::size_t length = std::min(CharacterLength(static_cast<unsigned char>(text[at])), text.size() - at);
        typed.append(text.substr(at, length));
        at += length;
        ++shown;
    }
    for (; open > 0; --open) typed += "</color>";
    return typed;
}

}  // namespace RichText
