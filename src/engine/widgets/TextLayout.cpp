/*
 * Breaks coloured text into lines and makes it fit a box. LayOutText splits the text at newlines
 * and gives each non-empty paragraph to ParagraphBreaker, which measures with the metrics and
 * records byte ranges. FitText lays out at the asked size first; only when that is too big does it
 * try smaller sizes or have Ellipsize rebuild the text with its lines cut. Offsets are bytes into
 * the `shown` of the same TextLines, so lines and spans must never be mixed between two layouts.
 */
#include "engine/widgets/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

FixedTextMetrics& FixedMetrics() {
    static FixedTextMetrics fixed;
    return fixed;
}

// A reference to the pointer itself, so Install can assign through it; null means the fixed
// metrics answer.
TextMetrics*& Installed() {
    static TextMetrics* installed = nullptr;
    return installed;
}

// UTF-8 continuation bytes have the form 10xxxxxx: the mask keeps the top two bits.
bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Moves at least one byte, so loops built on it end even on malformed text. From the start of a
// three-byte character at 0 it returns 3.
std::size_t NextCodePoint(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && IsContinuationByte(text[at])) ++at;
    return at;
}

// Lays out one paragraph (no newline in it) from `begin` to `end`.
class ParagraphBreaker {
public:
    ParagraphBreaker(const std::string& text, const TextStyle& style, TextMetrics& metrics, TextLines& out)
        : text_(text), style_(style), metrics_(metrics), out_(out) {}

    void Break(std::size_t begin, std::size_t end) {
        if (style_.wrapWidth <= 0) {
            Emit(begin, end);
            return;
        }
        std::size_t lineBegin = begin;
        while (lineBegin < end) {
            if (Fits(lineBegin, end)) {
                Emit(lineBegin, end);
                return;
            }
            std::size_t lineEnd = LastSpaceThatFits(lineBegin, end);
            // The space broken at belongs to neither line. With room for two letters, "ab cd"
            // gives [0,2) and then [3,5). When no space fits, this sum wraps round, but the branch
            // below replaces it.
            std::size_t next = lineEnd + 1;
            if (lineEnd == std::string::npos) {
                lineEnd = LongestPrefixThatFits(lineBegin, end);
                next = lineEnd;
            }
            Emit(lineBegin, lineEnd);
            lineBegin = next;
        }
    }

private:
    float Width(std::size_t begin, std::size_t end) const {
        return metrics_.LineWidth(std::string_view(text_).substr(begin, end - begin), style_.fontSize);
    }
    bool Fits(std::size_t begin, std::size_t end) const { return Width(begin, end) <= style_.wrapWidth; }

    std::size_t LastSpaceThatFits(std::size_t begin, std::size_t end) const {
        std::size_t best = std::string::npos;
        for (std::size_t at = begin; at < end; ++at) {
            // A space at the very start is no break: it would give an empty line.
            if (text_[at] != ' ' || at == begin) continue;
            // The space itself is not measured, only the text before it. Later spaces make longer
            // lines, so the search ends here.
            if (!Fits(begin, at)) break;
            best = at;
        }
        return best;
    }

    // At least one code point, so a line always makes progress.
    std::size_t LongestPrefixThatFits(std::size_t begin, std::size_t end) const {
        // The first code point is taken unmeasured, even when it is wider than the wrap width;
        // otherwise Break would loop for ever.
        std::size_t best = NextCodePoint(text_, begin);
        for (std::size_t at = best; at < end;) {
            at = NextCodePoint(text_, at);
            if (!Fits(begin, at)) break;
            best = at;
        }
        return std::min(best, end);
    }

    void Emit(std::size_t begin, std::size_t end) { out_.lines.push_back({begin, end, Width(begin, end)}); }

    const std::string& text_;
    const TextStyle& style_;
    TextMetrics& metrics_;
    TextLines& out_;
};

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// Layout sizes are floats from integer pixel metrics: a hair over is a fit.
constexpr float kSlack = 0.01f;

bool FitsAxis(float size, float room) { return room <= 0 || size <= room + kSlack; }

bool Fits(const TextLines& lines, Vec2 box) {
    const Vec2 size = lines.Size();
    return FitsAxis(size.x, box.x) && FitsAxis(size.y, box.y);
}

// n lines are lineHeight + (n - 1) * lineAdvance tall, solved here for n. With a height of 50 and
// both line values 20, extra is about 1.5, so two lines fit. A box lower than one line still keeps
// one.
std::size_t LinesThatFit(const TextLines& lines, float height) {
    if (height <= 0 || lines.lineAdvance <= 0) return lines.lines.size();
    const float extra = (height + kSlack - lines.lineHeight) / lines.lineAdvance;
    const std::size_t count = extra < 0 ? 1 : static_cast<std::size_t>(extra) + 1;
    return std::min(count, lines.lines.size());
}

// The colour of the byte at `at` (the last one's for the end), for the
// ellipsis to take the colour of the text it follows.
Color ColorAt(const std::vector<ColorSpan>& spans, std::size_t at) {
    // White stands in when no span begins at or before the byte.
    Color color{1, 1, 1, 1};
    for (const ColorSpan& span : spans) {
        if (span.begin <= at) color = span.color;
        if (at < span.end && span.begin <= at) break;
    }
    return color;
}

// Copies the original bytes [begin, end) of each kept line into a new text,
// with their colours, appending the ellipsis where a line was cut.
class CutText {
public:
    CutText(const TextLines& from, TextLines& to) : from_(from), to_(to) {}

    // Text is copied span by span, each clipped to the line, so the spans must cover the shown
    // text without overlapping.
    void AddLine(std::size_t begin, std::size_t end, bool ellipsis, TextMetrics& metrics, int fontSize) {
        // Lines that were wrapped at a space are now parted by a newline too; it lies outside
        // every line and span.
        if (!to_.lines.empty()) to_.shown += '\n';
        const std::size_t lineBegin = to_.shown.size();
        for (const ColorSpan& span : from_.spans) {
            const std::size_t b = std::max(span.begin, begin);
            const std::size_t e = std::min(span.end, end);
            if (b < e) Add(std::string_view(from_.shown).substr(b, e - b), span.color);
        }
        // The colour comes from the last byte kept; an empty range has none, so its begin is used.
        if (ellipsis) Add(kEllipsis, ColorAt(from_.spans, end == begin ? begin : end - 1));
        const std::size_t lineEnd = to_.shown.size();
        const float width = metrics.LineWidth(std::string_view(to_.shown).substr(lineBegin, lineEnd - lineBegin), fontSize);
        to_.lines.push_back({lineBegin, lineEnd, width});
    }

private:
    void Add(std::string_view text, Color color) {
        // The span is recorded before the text is appended, while the size still is the place
        // where it begins.
        to_.spans.push_back({to_.shown.size(), to_.shown.size() + text.size(), color});
        to_.shown += text;
    }

    const TextLines& from_;
    TextLines& to_;
};

// The longest start of [begin, end), whole code points, that with the
// ellipsis after it is no wider than `width` (possibly none of it).
std::size_t CutPoint(const std::string& text, std::size_t begin, std::size_t end, float width, TextMetrics& metrics,
                     int fontSize) {
    std::size_t best = begin;
    std::string trial;
    for (std::size_t at = begin; at < end;) {
        at = NextCodePoint(text, at);
        // Text and ellipsis are measured as one string, since metrics need not add up piece by
        // piece.
        trial.assign(text, begin, at - begin);
        trial += kEllipsis;
        if (!FitsAxis(metrics.LineWidth(trial, fontSize), width)) break;
        best = at;
    }
    // A cut line does not end in the space it was cut at.
    while (best > begin && text[best - 1] == ' ') --best;
    return best;
}

TextLines Ellipsize(const TextLines& lines, Vec2 box, TextMetrics& metrics, int fontSize) {
    TextLines cut;
    cut.lineHeight = lines.lineHeight;
    cut.lineAdvance = lines.lineAdvance;
    const std::size_t kept = LinesThatFit(lines, box.y);
    CutText writer(lines, cut);
    for (std::size_t index = 0; index < kept; ++index) {
        const TextLines::Line& line = lines.lines[index];
        // The last kept line gets an ellipsis even when it is narrow enough, to show that lines
        // below it are gone. With two of three lines kept, that is the line at index 1.
        const bool dropsLines = index + 1 == kept && kept < lines.lines.size();
        if (!dropsLines && FitsAxis(line.width, box.x)) {
            writer.AddLine(line.begin, line.end, false, metrics, fontSize);
            continue;
        }
        writer.AddLine(line.begin, CutPoint(lines.shown, line.begin, line.end, box.x, metrics, fontSize), true, metrics,
                       fontSize);
    }
    return cut;
}

}  // namespace

TextMetrics& TextMetrics::Current() { return Installed() ? *Installed() : FixedMetrics(); }

void TextMetrics::Install(TextMetrics* metrics) { Installed() = metrics; }

float FixedTextMetrics::LineWidth(std::string_view text, int fontSize) {
    std::size_t codePoints = 0;
    // Counts the bytes that begin a code point: two letters at size 14 are 14 wide, however many
    // bytes they take.
    for (const char byte : text) codePoints += IsContinuationByte(byte) ? 0 : 1;
    return static_cast<float>(codePoints) * static_cast<float>(fontSize) * 0.5f;
}

Vec2 TextLines::Size() const {
    if (lines.empty()) return {};
    float width = 0;
    for (const Line& line : lines) width = std::max(width, line.width);
    return {width, lineAdvance * static_cast<float>(lines.size() - 1) + lineHeight};
}

TextLines LayOutText(std::string shown, std::vector<ColorSpan> spans, const TextStyle& style, TextMetrics& metrics) {
    TextLines out;
    out.shown = std::move(shown);
    out.spans = std::move(spans);
    out.lineHeight = metrics.LineHeight(style.fontSize);
    out.lineAdvance = out.lineHeight * style.lineSpacing;
    if (out.shown.empty()) return out;
    // The breaker reads out.shown by reference while it appends to out.lines, so the text must not
    // change until the loop ends.
    ParagraphBreaker breaker(out.shown, style, metrics, out);
    std::size_t begin = 0;
    // A newline at the end still opens a line: "a\n" gives [0,1) and the empty [2,2).
    while (true) {
        const std::size_t newline = out.shown.find('\n', begin);
        const std::size_t end = newline == std::string::npos ? out.shown.size() : newline;
        // An empty paragraph is still a line.
        if (begin == end) {
            out.lines.push_back({begin, end, 0});
        } else {
            breaker.Break(begin, end);
        }
        if (newline == std::string::npos) break;
        begin = newline + 1;
    }
    return out;
}

FittedText FitText(std::string shown, std::vector<ColorSpan> spans, const TextStyle& style, Vec2 box, FitStyle fit,
                   TextMetrics& metrics) {
    // Text and spans are copied, not moved, because the shrinking below lays them out again.
    FittedText fitted{LayOutText(shown, spans, style, metrics), style.fontSize};
    if (fit.fit == TextFit::Overflow || Fits(fitted.lines, box)) return fitted;
    if (fit.fit == TextFit::Shrink) {
        // Smaller text is never wider or taller, so the largest size that
        // fits is found by halving the range.
        TextStyle trial = style;
        // Zero means that no size tried has fitted yet.
        int fits = 0;
        // The style's own size has just failed, so the range ends one below it. From 20 down to 10
        // the first try is 14, then 17 if that fits or 11 if not.
        for (int low = std::max(1, fit.minFontSize), high = style.fontSize - 1; low <= high;) {
            trial.fontSize = low + (high - low) / 2;
            if (Fits(LayOutText(shown, spans, trial, metrics), box)) {
                fits = trial.fontSize;
                low = trial.fontSize + 1;
            } else {
                high = trial.fontSize - 1;
            }
        }
        // With no fitting size the minimum is used, but never more than the style's size: style 8
        // with minimum 10 stays at 8.
        trial.fontSize = fits > 0 ? fits : std::min(style.fontSize, std::max(1, fit.minFontSize));
        fitted = {LayOutText(shown, spans, trial, metrics), trial.fontSize};
        if (fits > 0) return fitted;
    }
    // Reached by Ellipsis at the style's size, and by Shrink when even the smallest size is too
    // big.
    fitted.lines = Ellipsize(fitted.lines, box, metrics, fitted.fontSize);
    return fitted;
}

}  // namespace engine
