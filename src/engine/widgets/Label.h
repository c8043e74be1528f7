#pragma once

#include <string>
#include <vector>

#include "engine/widgets/Graphic.h"
#include "engine/widgets/TextLayout.h"

namespace engine {

// Where a label's text sits in its rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A text in one colour, with rich-text colour tags ("<color=#RRGGBB>" or
// "<color=#RRGGBBAA>" up to "</color>", nested) colouring parts of it.
class Label : public Graphic {
public:
    // A stretch of text in one colour, as it is shown.
    struct Run {
        std::string text;
        Color color;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    // Lines advance by the font's line height times this.
    float lineSpacing = 1;
    // Lines break at the rectangle's width; otherwise they run past it.
    bool wrap = true;
    // What a text too big for the rectangle does, and the least size it
    // shrinks to.
    TextFit fit = TextFit::Overflow;
    int minFontSize = 10;

    // The text as shown, tags taken out (with rich text on).
    std::string ShownText() const;
    // The shown text in coloured stretches; a tag that does not parse shows
    // as it stands.
    std::vector<Run> Runs() const;

    // The text's colour spans and lines as shown in `width` (with wrapping
    // on; zero or less: unbounded), measured by the installed metrics.
    TextLines LayOut(float width) const;
    TextLines LayOut(float width, TextMetrics& metrics) const;
    // The text laid out in a rectangle of `size` and fitted to it as `fit`
    // says: what is drawn, and at which font size.
    FittedText Fit(Vec2 size) const;
    FittedText Fit(Vec2 size, TextMetrics& metrics) const;
    // The size the text needs: its widest unwrapped line, and its height
    // when wrapped at `width`.
    float PreferredWidth() const;
    float PreferredHeight(float width) const;

    void DescribeFields(Fields& fields) override;

private:
    void ShownSpans(std::string& shown, std::vector<ColorSpan>& spans) const;
};

}  // namespace engine
