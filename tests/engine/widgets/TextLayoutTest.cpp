#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TextLayout.h"

namespace engine {
namespace {

// The fixed metrics: every code point half the font size wide, so at size
// 10 a character is 5 wide and a line 10 tall.
struct WrapCase {
    const char* text;
    float width;
    std::vector<std::string> lines;
};

std::vector<std::string> LinesOf(const TextLines& laidOut) {
    std::vector<std::string> lines;
    for (const TextLines::Line& line : laidOut.lines) lines.push_back(laidOut.shown.substr(line.begin, line.end - line.begin));
    return lines;
}

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksAtSpacesNewlinesAndOverlongWords) {
    FixedTextMetrics metrics;
    const TextLines laidOut = LayOutText(GetParam().text, {}, TextStyle{10, 1, GetParam().width}, metrics);
    EXPECT_EQ(LinesOf(laidOut), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(WrapCase{"", 50, {}}, WrapCase{"one two", 0, {"one two"}}, WrapCase{"one two", 35, {"one two"}},
                      WrapCase{"one two three", 34, {"one", "two", "three"}},
                      WrapCase{"one two three", 40, {"one two", "three"}},
                      WrapCase{"abcdefghij", 20, {"abcd", "efgh", "ij"}},
                      // A line too narrow for one character still shows one per line.
                      WrapCase{"abc", 1, {"a", "b", "c"}}, WrapCase{"a\n\nb", 100, {"a", "", "b"}},
                      // Hangul: three bytes a code point, never split inside one.
                      WrapCase{"\xED\x95\x9C\xEA\xB8\x80\xEA\xB8\x80", 10, {"\xED\x95\x9C\xEA\xB8\x80", "\xEA\xB8\x80"}}));

TEST(TextLayoutTest, SizeIsTheWidestLineAndTheLinesHeightWithSpacing) {
    FixedTextMetrics metrics;
    const TextLines laidOut = LayOutText("ab\nabcd\nc", {}, TextStyle{10, 1.5f, 0}, metrics);
    // Three lines 10 tall, advancing by 15: 15 + 15 + 10.
    EXPECT_EQ(laidOut.Size(), (Vec2{20, 40}));
}

TEST(TextLayoutTest, LabelPreferredSizeUsesTheInstalledMetricsAndShownText) {
    Engine engine;
    Label& label = SceneObject::Create("Label").AddComponent<Label>();
    label.fontSize = 10;
    label.text = "<color=#FF0000>one</color> two three";
    EXPECT_EQ(label.PreferredWidth(), 65);
    EXPECT_EQ(label.PreferredHeight(40), 20);
    label.wrap = false;
    EXPECT_EQ(label.PreferredHeight(40), 10);

    struct Wide final : TextMetrics {
        float LineWidth(std::string_view text, int) override { return 100.0f * static_cast<float>(text.size()); }
        float LineHeight(int) override { return 7; }
    } wide;
    TextMetrics::Install(&wide);
    EXPECT_EQ(label.PreferredWidth(), 1300);
    TextMetrics::Install(nullptr);
    EXPECT_EQ(label.PreferredWidth(), 65);
}

TEST(TextLayoutTest, ColourSpansFollowTheRuns) {
    Engine engine;
    Label& label = SceneObject::Create("Label").AddComponent<Label>();
    label.text = "a<color=#FF0000>bc</color>d";
    const TextLines laidOut = label.LayOut(0);
    ASSERT_EQ(laidOut.spans.size(), 3u);
    EXPECT_EQ(laidOut.spans[1].begin, 1u);
    EXPECT_EQ(laidOut.spans[1].end, 3u);
    EXPECT_EQ(laidOut.spans[1].color, (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace engine
