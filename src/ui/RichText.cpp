#include "ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace RichText {

namespace {
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

int Channel(float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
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
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", Channel(color.r), Channel(color.g), Channel(color.b),
                  Channel(color.a));
    return "<color=#" + std::string(hex) + ">" + std::string(text) + "</color>";
}

}  // namespace RichText
