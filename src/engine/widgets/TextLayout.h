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

// What a text that does not fit its box does. A name, a price or a
// translated word can be longer than the box a screen gives it; rather than
// run over its neighbours it gets smaller or is cut.
enum class TextFit {
    // Runs past the box.
    Overflow,
    // A smaller font size, down to the minimum; still too big there, it is
    // cut as with Ellipsis.
    Shrink,
    // The lines that fit, the last one ending in "…".
    Ellipsis,
};

struct FitStyle {
    TextFit fit = TextFit::Overflow;
    int minFontSize = 10;
};

// A text laid out to fit a box, and the font size it is drawn at.
struct FittedText {
    TextLines lines;
    int fontSize = 14;
};

// Lays the text out as LayOutText does (the style's wrap width is the box's
// width when it wraps), then fits it into `box`; an axis of zero or less is
// unbounded.
FittedText FitText(std::string shown, std::vector<ColorSpan> spans, const TextStyle& style, Vec2 box, FitStyle fit,
                   TextMetrics& metrics);

}  // namespace engine
