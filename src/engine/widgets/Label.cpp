/*
 * Turns a label's tagged text into coloured runs and hands them to the text layout. Runs does the
 * parsing; ShownText joins its runs, and ShownSpans gives the joined text with a colour span for
 * each run. LayOut and Fit pass both on with the label's style, and the preferred sizes are read
 * off a layout.
 */
#include "engine/widgets/Label.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/Fields.h"

namespace engine {

namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

std::optional<float> Channel(std::string_view hex) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // Both digits must be used up: "1G" stops at the G and is refused, while "80" gives 128 / 255,
    // about 0.5.
    if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
    return static_cast<float>(value) / 255.0f;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseTagColor(std::string_view value) {
    if (value.size() != 7 && value.size() != 9) return std::nullopt;
    if (value[0] != '#') return std::nullopt;
    Color color;
    float* channels[] = {&color.r, &color.g, &color.b, &color.a};
    // Seven characters fill red, green and blue and leave alpha at the default of Color; nine fill
    // alpha as well.
    for (std::size_t i = 0; 1 + 2 * i < value.size(); ++i) {
        const std::optional<float> channel = Channel(value.substr(1 + 2 * i, 2));
        if (!channel) return std::nullopt;
        *channels[i] = *channel;
    }
    return color;
}

void Append(std::vector<Label::Run>& runs, std::string_view text, Color color) {
    if (text.empty()) return;
    // Text in the colour of the last run joins it, so a tag shown as plain text does not split a
    // run.
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text += text;
    } else {
        runs.push_back({std::string(text), color});
    }
}

}  // namespace

std::vector<Label::Run> Label::Runs() const {
    std::vector<Run> runs;
    if (!richText) {
        Append(runs, text, color);
        return runs;
    }
    // A stack of open colours with the label's own at the bottom. "a<color=#FF0000>b</color>c"
    // pushes red for b and pops it for c, giving three runs.
    std::vector<Color> colors{color};
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t tag = rest.find('<');
        Append(runs, rest.substr(0, tag), colors.back());
        if (tag == std::string_view::npos) break;
        rest.remove_prefix(tag);
        // The label's own colour is not popped, so a closing tag without an opening one stays
        // visible.
        if (rest.starts_with(kClose) && colors.size() > 1) {
            colors.pop_back();
            rest.remove_prefix(kClose.size());
            continue;
        }
        if (rest.starts_with(kOpen)) {
            const std::size_t end = rest.find('>');
            const std::optional<Color> parsed =
                end == std::string_view::npos ? std::nullopt : ParseTagColor(rest.substr(kOpen.size(), end - kOpen.size()));
            if (parsed) {
                colors.push_back(*parsed);
                rest.remove_prefix(end + 1);
                continue;
            }
        }
        // Not a tag that parses: show the '<' alone and go on behind it, which also keeps the loop
        // moving.
        Append(runs, rest.substr(0, 1), colors.back());
        rest.remove_prefix(1);
    }
    return runs;
}

std::string Label::ShownText() const {
    std::string shown;
    for (const Run& run : Runs()) shown += run.text;
    return shown;
}

TextLines Label::LayOut(float width) const { return LayOut(width, TextMetrics::Current()); }

TextLines Label::LayOut(float width, TextMetrics& metrics) const {
    std::string shown;
    std::vector<ColorSpan> spans;
    ShownSpans(shown, spans);
    // A width of 0 leaves the lines unbounded.
    const TextStyle style{fontSize, lineSpacing, wrap ? width : 0};
    return LayOutText(std::move(shown), std::move(spans), style, metrics);
}

FittedText Label::Fit(Vec2 size) const { return Fit(size, TextMetrics::Current()); }

FittedText Label::Fit(Vec2 size, TextMetrics& metrics) const {
    std::string shown;
    std::vector<ColorSpan> spans;
    ShownSpans(shown, spans);
    const TextStyle style{fontSize, lineSpacing, wrap ? size.x : 0};
    return FitText(std::move(shown), std::move(spans), style, size, {fit, minFontSize}, metrics);
}

void Label::ShownSpans(std::string& shown, std::vector<ColorSpan>& spans) const {
    for (const Run& run : Runs()) {
        // Half-open byte ranges into the shown text: runs "ab" and "c" give 0..2 and 2..3.
        spans.push_back({shown.size(), shown.size() + run.text.size(), run.color});
        shown += run.text;
    }
}

float Label::PreferredWidth() const { return LayOut(0).Size().x; }

float Label::PreferredHeight(float width) const { return LayOut(width).Size().y; }

void Label::DescribeFields(Fields& fields) {
    Graphic::DescribeFields(fields);
    fields.Field("text", text);
    fields.Field("fontSize", fontSize);
    fields.Field("alignment", alignment);
    fields.Field("richText", richText);
    fields.Field("lineSpacing", lineSpacing);
    fields.Field("wrap", wrap);
    fields.Field("fit", fit);
    fields.Field("minFontSize", minFontSize);
}

}  // namespace engine
