#include "engine/widgets/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

FixedTextMetrics& FixedMetrics() {
    static FixedTextMetrics fixed;
    return fixed;
}

TextMetrics*& Installed() {
    static TextMetrics* installed = nullptr;
    return installed;
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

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
            if (text_[at] != ' ' || at == begin) continue;
            if (!Fits(begin, at)) break;
            best = at;
        }
        return best;
    }

    // At least one code point, so a line always makes progress.
    std::size_t LongestPrefixThatFits(std::size_t begin, std::size_t end) const {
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

}  // namespace

TextMetrics& TextMetrics::Current() { return Installed() ? *Installed() : FixedMetrics(); }

void TextMetrics::Install(TextMetrics* metrics) { Installed() = metrics; }

float FixedTextMetrics::LineWidth(std::string_view text, int fontSize) {
    std::size_t codePoints = 0;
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
    ParagraphBreaker breaker(out.shown, style, metrics, out);
    std::size_t begin = 0;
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

}  // namespace engine
