#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"

namespace engine {

// How wide a line of text is and how tall a line is, at a font size. The
// program installs the font's metrics; until then (and in unit tests) the
// fixed metrics answer, so layout never depends on a font being present.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float LineWidth(std::string_view text, int fontSize) = 0;
    virtual float LineHeight(int fontSize) = 0;

    // The installed metrics; null installs the fixed ones again. The caller
    // keeps an installed back end alive until it is replaced.
    static TextMetrics& Current();
    static void Install(TextMetrics* metrics);
};

// Every code point half the font size wide, lines the font size tall.
class FixedTextMetrics final : public TextMetrics {
public:
    float LineWidth(std::string_view text, int fontSize) override;
    float LineHeight(int fontSize) override { return static_cast<float>(fontSize); }
};

struct TextStyle {
    int fontSize = 14;
    // Lines advance by the line height times this.
    float lineSpacing = 1;
    // Lines longer than this break at spaces (a word longer than a line at
    // code points); zero or less never wraps.
    float wrapWidth = 0;
};

// A stretch of the shown text in one colour, as byte offsets.
struct ColorSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    Color color;
};

// A text broken into lines: the shown text, its colour spans, and for each
// line its bytes (without the break) and its width.
struct TextLines {
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        float width = 0;
    };
    std::string shown;
    std::vector<ColorSpan> spans;
    std::vector<Line> lines;
    float lineHeight = 0;
    float lineAdvance = 0;

    // The widest line and the lines' height (none for an empty text).
    Vec2 Size() const;
};

// Breaks coloured text into lines at its newlines and, with a wrap width,
// at spaces.
TextLines LayOutText(std::string shown, std::vector<ColorSpan> spans, const TextStyle& style, TextMetrics& metrics);

}  // namespace engine
