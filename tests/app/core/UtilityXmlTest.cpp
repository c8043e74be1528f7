/*
 * Checks the helpers that read typed values out of pugixml nodes: element text, attributes, path
 * queries and enum names. The fixture parses one small document before each of its tests, and they
 * query it through root_. Three outcomes are kept apart: readable text gives its value, a missing
 * element or attribute gives the caller's fallback, and text that is there but is no number or
 * boolean gives nullopt with an error in the log. Enums are more lenient, since unreadable text
 * gives the fallback there too.
 */
#include "app/core/UtilityXml.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/core/UtilityFormat.h"
#include "engine/Log.h"

namespace {

// Each named value except UNKNOWN is a bit of its own, so a comma list can be combined: FIRE and
// ICE make 2 | 4 = 6. NONE is a bit as well, not zero.
enum class Tag : std::uint32_t { UNKNOWN = 0, NONE = 1, FIRE = 2, ICE = 4 };

constexpr Utility::EnumMember<Tag> kTags[] = {
    {"UNKNOWN", Tag::UNKNOWN}, {"NONE", Tag::NONE}, {"FIRE", Tag::FIRE}, {"ICE", Tag::ICE}};

class UtilityXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on an empty tree. In this raw
        // string the \n inside Text is two characters, a backslash and an n, while the break after
        // it is a real line feed.
        ASSERT_TRUE(document_.load_string(R"(<Root>
  <Item><Inner><ID>42</ID></Inner></Item>
  <ID>7</ID>
  <Bad>x</Bad>
  <Flag>TRUE</Flag>
  <Rate> 1.5 </Rate>
  <Big>9000000000</Big>
  <Text>line\nbreak
real</Text>
  <Mixed>a<b>b</b><![CDATA[c&]]></Mixed>
  <Kind>fire</Kind>
  <Kinds>fire, ice</Kinds>
  <Node id="7" ratio="0.25" name="n" empty="" bad="q"/>
  <Node id="8"/>
</Root>)"));
        root_ = document_.child("Root");
    }
    // Owns the tree. root_ is only a handle into it and is valid as long as this document lives.
    pugi::xml_document document_;
    pugi::xml_node root_;
};

TEST_F(UtilityXmlTest, ChildGettersSearchEveryDepthInDocumentOrder) {
    // The nested 42 comes before the direct child 7 in the document, so depth does not matter,
    // only order.
    EXPECT_EQ(Utility::GetChildInt(root_, "ID", 0), 42);
    EXPECT_EQ(Utility::GetChildInt(root_, "Missing", 0), 0);
    EXPECT_EQ(Utility::GetChildInt(root_.child("Item"), "ID", 0), 42);
    EXPECT_EQ(Utility::GetChildLong(root_, "Big", 0), 9000000000);
    EXPECT_EQ(Utility::GetChildBoolean(root_, "Flag", false), true);
    EXPECT_EQ(Utility::GetChildFloat(root_, "Rate", 0), 1.5f);
    // The text of nested elements and of CDATA is joined in document order: "a" + "b" + "c&".
    EXPECT_EQ(Utility::GetChildText(root_, "Mixed", "-"), "abc&");
    EXPECT_EQ(Utility::GetChildText(root_, "Missing", "-"), "-");
    EXPECT_EQ(Utility::GetChildText(root_, "Missing"), std::nullopt);
}

TEST_F(UtilityXmlTest, TheLineBreakEscapeBecomesALineFeed) {
    EXPECT_EQ(Utility::GetChildText(root_, "Text", ""), "line\nbreak\nreal");
}

TEST(UtilityXmlDepthTest, TheTextOfADeeplyNestedElementIsReadWithoutRecursion) {
    // Deep enough that a walk using one call frame per level would be likely to exhaust the stack.
    constexpr int kDepth = 200000;
    std::string text = "<ID>";
    // The 1 goes into the outermost <a>, the 2 into the innermost and the 3 after the last closing
    // tag. Reading 123 therefore needs the text before, inside and after the nesting.
    for (int i = 0; i < kDepth; ++i) text += i == 0 ? "<a>1" : "<a>";
    text += "2";
    for (int i = 0; i < kDepth; ++i) text += "</a>";
    text += "3</ID>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(text.data(), text.size()));
    EXPECT_EQ(Utility::GetChildInt(document, "ID", 0), 123);
}

TEST_F(UtilityXmlTest, TextsThatDoNotParseFailInsteadOfFallingBack) {
    engine::LogCapture log;
    EXPECT_EQ(Utility::GetChildInt(root_, "Bad", 5), std::nullopt);
    // 9000000000 consists of digits but does not fit an int, so it fails instead of being cut
    // down.
    EXPECT_EQ(Utility::GetChildInt(root_, "Big", 5), std::nullopt);
    EXPECT_EQ(Utility::GetChildBoolean(root_, "Bad", true), std::nullopt);
    EXPECT_EQ(Utility::GetChildFloat(root_, "Bad", 1), std::nullopt);
    EXPECT_EQ(Utility::GetAttributeInt(root_.child("Node"), "bad", 3), std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Utility::GetChildInt() cannot read Bad = \"x\""));
}

TEST_F(UtilityXmlTest, NumbersReadTheSameUnderAnyDisplayFormat) {
    // The display format is shared by the whole process, so it is saved here and put back for
    // later tests. The EXPECT checks do not leave the test early, so the restoring line is
    // reached.
    const Utility::NumberFormat previous = Utility::DisplayNumberFormat();
    Utility::SetDisplayNumberFormat({".", ","});
    EXPECT_EQ(Utility::GetChildFloat(root_, "Rate", 0), 1.5f);
    EXPECT_EQ(Utility::GetAttributeFloat(root_.child("Node"), "ratio", 0), 0.25f);
    Utility::SetDisplayNumberFormat(previous);
}

TEST_F(UtilityXmlTest, AttributesOfTheNodeItself) {
    const pugi::xml_node node = root_.child("Node");
    EXPECT_EQ(Utility::GetAttributeText(node, "name"), "n");
    EXPECT_EQ(Utility::GetAttributeText(node, "empty"), "");
    EXPECT_EQ(Utility::GetAttributeText(node, "missing"), std::nullopt);
    // The Node children carry an id but root_ does not: attributes are not searched for in
    // descendants.
    EXPECT_EQ(Utility::GetAttributeText(root_, "id"), std::nullopt);
    EXPECT_EQ(Utility::GetAttributeInt(node, "id", 0), 7);
    EXPECT_EQ(Utility::GetAttributeLong(node, "missing", -1), -1);
}

TEST_F(UtilityXmlTest, PathQueries) {
    EXPECT_EQ(Utility::GetChildren(root_, "Node").size(), 2u);
    EXPECT_EQ(Utility::GetChildren(root_, "//ID").size(), 2u);
    EXPECT_EQ(Utility::GetChild(root_, "Node[@id='8']").attribute("id").as_int(), 8);
    EXPECT_FALSE(Utility::GetChild(root_, "Nothing"));
    engine::LogCapture log;
    // A malformed query gives an empty node or an empty list and is logged, so callers handle it
    // like a query without matches.
    EXPECT_FALSE(Utility::GetChild(root_, "Node[["));
    EXPECT_TRUE(Utility::GetChildren(root_, "///").empty());
    EXPECT_EQ(Utility::GetChildText(root_, "a b", "fallback"), "fallback");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad query"));
}

TEST_F(UtilityXmlTest, EnumerationsFromText) {
    EXPECT_EQ(Utility::ParseEnum("none", Tag::UNKNOWN, kTags), Tag::NONE);
    EXPECT_EQ(Utility::ParseEnum("  Ice ", Tag::UNKNOWN, kTags), Tag::ICE);
    EXPECT_EQ(Utility::ParseEnum("", Tag::UNKNOWN, kTags), Tag::UNKNOWN);
    EXPECT_EQ(Utility::ParseEnum("WATER", Tag::NONE, kTags), Tag::NONE);
    // One unknown name rejects the whole list; FIRE alone is not returned.
    EXPECT_EQ(Utility::ParseEnum("fire,water", Tag::NONE, kTags), Tag::NONE);
    // A number is accepted without a member of that value, as long as it fits the underlying type.
    // -1 and 4294967296 lie just outside the range 0 to 4294967295 and give the fallback.
    EXPECT_EQ(Utility::ParseEnum("9", Tag::UNKNOWN, kTags), static_cast<Tag>(9));
    EXPECT_EQ(Utility::ParseEnum("-1", Tag::UNKNOWN, kTags), Tag::UNKNOWN);
    EXPECT_EQ(Utility::ParseEnum("4294967296", Tag::UNKNOWN, kTags), Tag::UNKNOWN);
    EXPECT_EQ(Utility::GetChildEnum(root_, "Kind", Tag::UNKNOWN, kTags), Tag::FIRE);
    EXPECT_EQ(Utility::GetChildEnum(root_, "Kinds", Tag::UNKNOWN, kTags), static_cast<Tag>(6));
    EXPECT_EQ(Utility::GetChildEnum(root_, "Bad", Tag::NONE, kTags), Tag::NONE);
    EXPECT_EQ(Utility::GetChildEnum(root_, "Missing", Tag::NONE, kTags), Tag::NONE);
}

}  // namespace
