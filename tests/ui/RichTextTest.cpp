#include <gtest/gtest.h>

#include <string>

#include "ui/RichText.h"

namespace {

TEST(RichTextTest, TypingCutsAfterVisibleCharactersAndClosesOpenColours) {
    const std::string coloured = "Hi <color=#FF0000FF>red</color> end";
    struct Case {
        std::string text;
        std::size_t visible;
        std::string typed;
    };
    const Case cases[] = {
        {coloured, 0, ""},
        {coloured, 2, "Hi"},
        // The tag right at the cut comes along, closed: the next letter will be red.
        {coloured, 3, "Hi <color=#FF0000FF></color>"},
        {coloured, 4, "Hi <color=#FF0000FF>r</color>"},
        {coloured, 6, "Hi <color=#FF0000FF>red</color>"},
        {coloured, 7, "Hi <color=#FF0000FF>red</color> "},
        {coloured, 99, coloured},
        // Nested colours close innermost first.
        {"<color=#FFFFFFFF>a<color=#00FF00FF>bc</color></color>", 2,
         "<color=#FFFFFFFF>a<color=#00FF00FF>b</color></color>"},
        // A character of several bytes is never split.
        {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9"},
        // A '<' that starts no tag is a character; an escaped one stays escaped.
        {"1 < 2", 3, "1 <"},
        {RichText::Escape("<color=#FF0000FF>x"), 2, "<\xE2\x80\x8B"},
        // A closing without its opening is left out rather than closing the label's own colour.
        {"a</color>b", 2, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RichText::TypedPrefix(c.text, c.visible), c.typed) << c.text << " / " << c.visible;
    }
    EXPECT_EQ(RichText::VisibleLength(coloured), 10u);
    EXPECT_EQ(RichText::VisibleLength("\xC3\xA9t\xC3\xA9"), 3u);
}

}  // namespace
