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

// Fitting into a box with the fixed metrics (at size 10: 5 wide a
// character, 10 tall a line); "…" is one character.
struct FitCase {
    const char* name;
    const char* text;
    bool wrap;
    Vec2 box;
    TextFit fit;
    int minFontSize;
    std::vector<std::string> lines;
    int fontSize;
};

class TextFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFitTest, ShrinksOrCutsToTheBox) {
    Engine engine;
    Label& label = SceneObject::Create("Label").AddComponent<Label>();
    const FitCase& c = GetParam();
    label.text = c.text;
    label.fontSize = 10;
    label.wrap = c.wrap;
    label.fit = c.fit;
    label.minFontSize = c.minFontSize;
    const FittedText fitted = label.Fit(c.box);
    EXPECT_EQ(LinesOf(fitted.lines), c.lines);
    EXPECT_EQ(fitted.fontSize, c.fontSize);
    const Vec2 size = fitted.lines.Size();
    if (c.fit != TextFit::Overflow) {
        EXPECT_LE(size.x, c.box.x);
        EXPECT_LE(size.y, c.box.y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFitTest,
    ::testing::Values(
        FitCase{"OverflowRunsPast", "abcdefgh", false, {20, 10}, TextFit::Overflow, 4, {"abcdefgh"}, 10},
        FitCase{"FittingTextIsKept", "abcd", false, {20, 10}, TextFit::Shrink, 4, {"abcd"}, 10},
        // 8 characters in 30: size 7 is 28 wide.
        FitCase{"ShrinksToTheLargestSizeThatFits", "abcdefgh", false, {30, 10}, TextFit::Shrink, 4, {"abcdefgh"}, 7},
        // At the minimum 6 it is still 48 wide: 6 characters and "…" are 21.
        FitCase{"BelowTheMinimumItIsCut", "abcdefghijklmnop", false, {21, 10}, TextFit::Shrink, 6, {"abcdef\xE2\x80\xA6"}, 6},
        FitCase{"EllipsisKeepsTheSize", "abcdefgh", false, {30, 10}, TextFit::Ellipsis, 4, {"abcde\xE2\x80\xA6"}, 10},
        // Three wrapped lines in a box two lines tall: the last kept one
        // ends in the ellipsis.
        FitCase{"WrappedLinesPastTheHeightAreDropped", "one two three", true, {34, 20}, TextFit::Ellipsis, 4,
                {"one", "two\xE2\x80\xA6"}, 10},
        FitCase{"ACutDoesNotEndInASpace", "ab cdefgh", false, {20, 10}, TextFit::Ellipsis, 4, {"ab\xE2\x80\xA6"}, 10},
        // A wrapped text grows taller, not wider: at size 8 it is two lines
        // 16 tall ("one two" is 28 wide).
        FitCase{"ShrinkingAWrappedTextFitsItsHeight", "one two three", true, {35, 16}, TextFit::Shrink, 4,
                {"one two", "three"}, 8},
        FitCase{"EachTooWideLineIsCut", "abcdefgh\nab", false, {25, 20}, TextFit::Ellipsis, 4,
                {"abcd\xE2\x80\xA6", "ab"}, 10},
        // No room even for one character: the ellipsis alone.
        FitCase{"ARoomTooSmallShowsTheEllipsis", "abcdef", false, {6, 10}, TextFit::Ellipsis, 4, {"\xE2\x80\xA6"}, 10},
        FitCase{"HangulIsCutBetweenCodePoints", "\xED\x95\x9C\xEA\xB8\x80\xEA\xB8\x80\xEA\xB8\x80", false, {15, 10},
                TextFit::Ellipsis, 4, {"\xED\x95\x9C\xEA\xB8\x80\xE2\x80\xA6"}, 10}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(TextLayoutTest, TheEllipsisTakesTheColourOfTheTextItFollows) {
    Engine engine;
    Label& label = SceneObject::Create("Label").AddComponent<Label>();
    label.fontSize = 10;
    label.wrap = false;
    label.fit = TextFit::Ellipsis;
    label.text = "ab<color=#FF0000>cdefgh</color>";
    const FittedText fitted = label.Fit({25, 10});
    ASSERT_EQ(LinesOf(fitted.lines), std::vector<std::string>{"abcd\xE2\x80\xA6"});
    ASSERT_EQ(fitted.lines.spans.size(), 3u);
    EXPECT_EQ(fitted.lines.spans[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(fitted.lines.spans[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(fitted.lines.spans[2].begin, 4u);
}

}  // namespace
}  // namespace engine
