/*
 * Exercises the XML reading chain from the bottom up. XmlStreamReader walks a text node by node, a
 * SmartXmlNode built from a reader standing on an element takes in that whole record, and the
 * typed getters turn its children and attributes into numbers, flags, enums and vectors.
 * ReadRecord wraps a snippet in a root and returns its first record, which most node and getter
 * tests start from. Malformed input surfaces as DataFormatError, whereas absent values fall back
 * to the caller's default.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "data/DataFormatError.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/Tag.h"

namespace {

using namespace SmartXmlNodeExtensions;

TEST(XmlStreamReaderTest, ReportsNodesInDocumentOrderWithSelfClosingTags) {
    // One sample for many node kinds: entities are decoded in attributes and text, character data
    // stays apart from the text before it, and the comment arrives as "other". The declaration
    // leaves no entry in the expected list.
    const std::string text =
        "<?xml version=\"1.0\"?><A x=\"1 &amp; 2\"><B/><C k='v'></C>t&lt;<![CDATA[<raw>]]><!-- c --> </A>";
    XmlStreamReader reader(text);
    std::vector<std::string> seen;
    while (reader.Read()) {
        switch (reader.nodeType()) {
            case XmlStreamReader::NodeType::Element:
                // The slash marks only a tag closed in itself. B gets one and no end node, while C
                // is just as empty but written as a pair, so it reports a start and an end.
                seen.push_back("<" + reader.name() + (reader.isEmptyElement() ? "/" : "") + ">");
                for (const auto& a : reader.attributes()) seen.push_back(a.name + "=" + a.text);
                break;
            case XmlStreamReader::NodeType::EndElement: seen.push_back("</" + reader.name() + ">"); break;
            case XmlStreamReader::NodeType::Text: seen.push_back("text:" + reader.value()); break;
            case XmlStreamReader::NodeType::CData: seen.push_back("cdata:" + reader.value()); break;
            case XmlStreamReader::NodeType::Whitespace: seen.push_back("blank"); break;
            case XmlStreamReader::NodeType::Other: seen.push_back("other"); break;
            case XmlStreamReader::NodeType::None: break;
        }
    }
    const std::vector<std::string> expected = {"<A>",      "x=1 & 2",       "<B/>",  "<C>",   "k=v",  "</C>",
                                               "text:t<", "cdata:<raw>", "other", "blank", "</A>"};
    EXPECT_EQ(seen, expected);
}

TEST(XmlStreamReaderTest, MalformedTextRaisesWithItsPlace) {
    // The closing A arrives while B is still open, and that happens on the second line, the place
    // the message has to name.
    const std::string text = "<A>\n<B></A>";
    XmlStreamReader reader(text);
    try {
        while (reader.Read()) {
        }
        FAIL() << "no error";
    } catch (const DataFormatError& error) {
        EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
}

TEST(XmlStreamReaderTest, ReadsTextsLargerThanOneBlock) {
    std::string text = "<Root>";
    for (int i = 0; i < 20000; ++i) {
        text += "<R ID=\"" + std::to_string(i) + "\"><V>" + std::string(5, 'x') + "</V></R><E ID=\"" + std::to_string(i) + "\" />";
    }
    text += "</Root>";
    XmlStreamReader reader(text);
    int records = 0;
    int selfClosing = 0;
    int ends = 0;
    while (reader.Read()) {
        if (reader.nodeType() == XmlStreamReader::NodeType::Element && reader.name() == "R" && !reader.isEmptyElement()) ++records;
        if (reader.nodeType() == XmlStreamReader::NodeType::Element && reader.name() == "E" && reader.isEmptyElement()) ++selfClosing;
        if (reader.nodeType() == XmlStreamReader::NodeType::EndElement) ++ends;
    }
    EXPECT_EQ(records, 20000);
    EXPECT_EQ(selfClosing, 20000);
    // Each round closes V and R, and the root adds one: 2 * 20000 + 1 = 40001. The E tags add
    // nothing, as a self-closing element has no end node.
    EXPECT_EQ(ends, 2 * 20000 + 1);
}

TEST(SmartXmlNodeTest, IndexesDirectChildrenByNameIgnoringCase) {
    // Name and NAME fall under one key and keep document order. The loose word between them does
    // not remain as the record's text, and Deep is a grandchild, so the count of direct children
    // is three.
    const auto node = ReadRecord(R"(<R ID="7"><Name>first</Name>stray<NAME>second</NAME><Sub><Deep>x</Deep></Sub></R>)");
    EXPECT_EQ(node->id, "7");
    EXPECT_EQ(node->GetChildText("name"), "first");
    const ElementList both = node->GetChildren("NAME");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1]->text, "second");
    EXPECT_EQ(node->text, "");
    EXPECT_FALSE(node->HasChild("Deep"));
    ASSERT_TRUE(node->HasChild("sub"));
    EXPECT_EQ(node->GetChild("Sub")->GetChildText("DEEP"), "x");
    EXPECT_EQ(node->GetChildren().size(), 3u);
}

TEST(SmartXmlNodeTest, KeepsTheLastTextPieceAndEscapesLineBreaksOnlyInLookups) {
    // In a raw string the \n in D is a backslash and a letter. GetChildText turns the pair into a
    // line break, while the node's own text keeps both characters. Text broken by a comment or a
    // child element is not joined: only the last piece survives.
    const auto node = ReadRecord(R"(<R ID="1"><A>one<!-- c -->two</A><B>  </B><C>x<E/>y</C><D>a\nb</D></R>)");
    EXPECT_EQ(node->GetChildText("A"), "two");
    EXPECT_EQ(node->GetChildText("B"), "");
    EXPECT_EQ(node->GetChildText("C"), "y");
    EXPECT_EQ(node->GetChildText("D"), "a\nb");
    EXPECT_EQ(node->GetChild("D")->text, "a\\nb");
    EXPECT_EQ(node->GetChildText("Missing", "fallback"), "fallback");
}

TEST(SmartXmlNodeTest, SelfClosingRecordEndsAtItsTagAndTheNextRecordFollows) {
    const std::string text = R"(<Root><R ID="5" Name="n"/><R ID="6"><V>1</V></R></Root>)";
    XmlStreamReader reader(text);
    std::vector<std::unique_ptr<SmartXmlNode>> records;
    // Steps onto the root, so that the loop below meets only records.
    reader.Read();
    while (reader.Read()) {
        // The constructor advances the shared reader to the end of its record. If it read past a
        // self-closing tag, the second R would be swallowed; if it stopped early, V would be
        // counted as a record of its own.
        if (reader.nodeType() == XmlStreamReader::NodeType::Element) records.push_back(std::make_unique<SmartXmlNode>(reader));
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->id, "5");
    EXPECT_TRUE(records[0]->GetChildren().empty());
    EXPECT_EQ(records[1]->GetChildText("V"), "1");
}

TEST(SmartXmlNodeTest, ARecordNestedBeyondReasonIsRefused) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<A>";
    // The tags balance, so the refusal comes from the depth and not from a syntax error.
    for (int i = 0; i < 200000; ++i) deep += "</A>";
    EXPECT_THROW(ReadRecord("<R ID=\"1\">" + deep + "</R>"), DataFormatError);
}

TEST(SmartXmlNodeTest, IdNeedsTheExactSpellingWhileAttributeLookupsIgnoreCase) {
    const auto node = ReadRecord(R"(<R id="9" Count=""/>)");
    EXPECT_FALSE(node->id);
    EXPECT_EQ(node->GetAttributeText("ID"), "9");
    EXPECT_TRUE(node->HasAttribute("count"));
    EXPECT_EQ(node->GetAttributeText("Count"), "");
    // An attribute that is present but empty raises, unlike an empty child element, which gives
    // the default. Only a missing attribute falls back.
    EXPECT_THROW(GetAttributeInt(*node, "Count", 1), DataFormatError);
    EXPECT_EQ(GetAttributeInt(*node, "Missing", 1), 1);
}

// The values 1 and 2 are separate bits, which lets a comma list of names combine into 3.
enum class Kind : std::int32_t { NONE = 0, BOSS = 1, FAST = 2 };

}  // namespace

// The specialisation has to sit outside the unnamed namespace, next to the primary template, and
// ahead of the first enum lookup for Kind.
template <>
struct EnumMembers<Kind> {
    static constexpr Utility::EnumMember<Kind> list[] = {{"NONE", Kind::NONE}, {"BOSS", Kind::BOSS}, {"FAST", Kind::FAST}};
};

namespace {

TEST(TypedGettersTest, EmptyChildrenGiveTheDefaultAndBadTextsRaise) {
    // Big is one above the largest 32-bit integer and must raise instead of wrapping. In F the
    // comma groups thousands, giving 1500.5.
    const auto node = ReadRecord(
        R"(<R ID="1"><Empty/><Blank></Blank><I> -42 </I><Big>2147483648</Big><L>9000000000</L><F>1,500.5</F>)"
        R"(<Exp>-1.5e2</Exp><T> true </T><Bad>x</Bad><Kind>boss</Kind><Flags>Boss, fast</Flags><Num>99</Num>)"
        R"(<V2>1,2</V2><V4>1,2,3,4</V4></R>)");
    EXPECT_EQ(node->GetChildText("Empty"), "");
    EXPECT_EQ(GetChildInt(*node, "Empty", 7), 7);
    EXPECT_EQ(GetChildFloat(*node, "Blank", 2.5f), 2.5f);
    EXPECT_TRUE(GetChildBoolean(*node, "Empty", true));
    EXPECT_EQ(GetChildInt(*node, "I", 0), -42);
    EXPECT_THROW(GetChildInt(*node, "Big", 0), DataFormatError);
    EXPECT_EQ(GetChildLong(*node, "L", 0), 9000000000);
    EXPECT_EQ(GetChildFloat(*node, "F", 0), 1500.5f);
    EXPECT_EQ(GetChildFloat(*node, "Exp", 0), -150.0f);
    EXPECT_TRUE(GetChildBoolean(*node, "T", false));
    EXPECT_THROW(GetChildInt(*node, "Bad", 0), DataFormatError);
    EXPECT_THROW(GetChildFloat(*node, "Bad", 0), DataFormatError);
    EXPECT_THROW(GetChildBoolean(*node, "I", false), DataFormatError);
    EXPECT_EQ(GetChildEnum(*node, "Kind", Kind::NONE), Kind::BOSS);
    // Names are matched in any case and their values combined: BOSS 1 and FAST 2 give 3, though no
    // member has that value.
    EXPECT_EQ(GetChildEnum(*node, "Flags", Kind::NONE), static_cast<Kind>(3));
    // Enums are lenient where numbers are strict: an unknown name yields the default, and a number
    // is taken as it stands even with no matching member.
    EXPECT_EQ(GetChildEnum(*node, "Bad", Kind::FAST), Kind::FAST);
    EXPECT_EQ(GetChildEnum(*node, "Num", Kind::NONE), static_cast<Kind>(99));
    EXPECT_THROW(GetChildVector3(*node, "V2", {}), DataFormatError);
    // Surplus components are dropped, but too few raise, as with V2 above.
    EXPECT_EQ(GetChildVector3(*node, "V4", {}), (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(GetChildVector4(*node, "V4", {}), (engine::Vec4{1, 2, 3, 4}));
    EXPECT_THROW(GetChildVector4(*node, "V2", {}), DataFormatError);
    EXPECT_EQ(GetChildVector2(*node, "Missing", {5, 6}), (engine::Vec2{5, 6}));
}

TEST(TypedGettersTest, NumbersReadTheSameWhateverTheDeviceLocale) {
    // A device whose number format has a decimal comma must not change what
    // the data means.
    struct DecimalComma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
    };
    // The locale owns the facet and deletes it. This one has no name, so the C library's numeric
    // setting is changed separately below.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    // Returns null and changes nothing on a machine without this locale; the C++ half of the check
    // still applies there.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const auto node = ReadRecord(R"(<R ID="1"><F>2.5</F><D Increment="0.25"/></R>)");
    // A parser that followed a decimal comma would stop at the dot and read 2.
    EXPECT_EQ(GetChildFloat(*node, "F", 0), 2.5f);
    EXPECT_EQ(GetAttributeDouble(*node->GetChild("D"), "Increment", 0), 0.25);
    // Both settings belong to the whole process, so they are put back for the tests that follow.
    std::setlocale(LC_NUMERIC, previousC.c_str());
    std::locale::global(previous);
}

TEST(TypedGettersTest, TagsParseByNameInAnyCaseOrByNumber) {
    EXPECT_EQ(ParseEnum<Tag>("boss", Tag::UNKNOWN), Tag::BOSS);
    EXPECT_EQ(ParseEnum<Tag>("23", Tag::UNKNOWN), Tag::BOSS);
    // Surrounding blanks are trimmed before the name is compared.
    EXPECT_EQ(ParseEnum<Tag>("  Main ", Tag::UNKNOWN), Tag::MAIN);
    EXPECT_EQ(ParseEnum<Tag>("nothing", Tag::UNKNOWN), Tag::UNKNOWN);
    EXPECT_EQ(ParseEnum<Tag>("", Tag::UNKNOWN), Tag::UNKNOWN);
}

}  // namespace
