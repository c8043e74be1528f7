/*
 * Compares two ways of reading the same XML text: parsed whole by RecordDocument, and cut into
 * pieces by ParsedRecords. Both results are turned into lists of name, ID and line, so one
 * comparison covers content, order and line numbers. Where the whole parse refuses a text the
 * pieces must refuse it too; where it succeeds the pieces may refuse only if a cut could fall
 * inside a record. Separate tests cover where the cuts are placed and how line breaks are counted.
 */
#include "data/ParsedRecords.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <vector>

#include "data/RecordDocument.h"

namespace {

// A record without an ID gives an empty string here, since pugixml returns an empty value for a
// missing attribute.
std::string Describe(pugi::xml_node record, long line) {
    return std::string(record.name()) + " " + record.attribute("ID").value() + " @" + std::to_string(line);
}

// The records of the text parsed whole, none when the parse refuses it.
std::optional<std::vector<std::string>> Whole(std::string text) {
    // Parse works on the local copy of the text and may overwrite it. The caller's string stays
    // intact and can be given to InPieces afterwards.
    RecordDocument document;
    if (!document.Parse(text)) return std::nullopt;
    std::vector<std::string> seen;
    for (pugi::xml_node record = document.FirstRecord("Items"); record; record = document.NextRecord(record)) {
        seen.push_back(Describe(record, document.LineOf(record)));
    }
    return seen;
}

// The same cut in pieces of a few bytes, as many as there are threads.
std::optional<std::vector<std::string>> InPieces(const std::string& text) {
    ParsedRecords records;
    if (!records.Parse(text, "Items", 8)) return std::nullopt;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < records.size(); ++i) seen.push_back(Describe(pugi::xml_node(records.Record(i)), records.LineOf(i)));
    return seen;
}

struct PieceCase {
    const char* what;
    std::string text;
    // Whether every cut falls between records, so that the pieces must parse.
    bool clean;
};

std::string Items(const std::string& inside) { return "<?xml version=\"1.0\"?>\n<!-- data -->\n<Items>\n" + inside + "</Items>\n"; }

// Joins numbered copies of a record, with each # replaced by the copy's number: two copies of
// <Item ID="#"/> carry the IDs 1 and 2. Searching again from the start ends because digits never
// bring in a new #.
std::string Repeat(const std::string& record, int times) {
    std::string text;
    for (int i = 1; i <= times; ++i) {
        std::string one = record;
        for (std::size_t at = one.find('#'); at != std::string::npos; at = one.find('#')) one.replace(at, 1, std::to_string(i));
        text += one;
    }
    return text;
}

class PiecesAgreeWithTheWholeText : public ::testing::TestWithParam<PieceCase> {};

// Wherever the cuts fall, the pieces give the records, ids and lines of the
// whole text, or are refused together with it; a cut inside a record,
// comment or section is refused and leaves the text to the streaming reader.
TEST_P(PiecesAgreeWithTheWholeText, RecordsAndLinesOrRefusal) {
    const std::string& text = GetParam().text;
    const auto whole = Whole(text);
    const auto pieces = InPieces(text);
    if (!whole) {
        EXPECT_FALSE(pieces) << GetParam().what;
        return;
    }
    // Without this check, pieces that refused each text would pass. For texts that are not clean a
    // refusal is allowed, but a result that is given must still match.
    if (GetParam().clean) {
        EXPECT_TRUE(pieces) << GetParam().what;
    }
    if (pieces) {
        EXPECT_EQ(*pieces, *whole) << GetParam().what;
    }
}

// In the carriage return case each record spans three breaks: one \r\n inside it, then a lone \r
// and another \r\n after it. The cases with an error near the end make sure that a fault in a late
// piece refuses the whole text, although the earlier pieces parse well.
INSTANTIATE_TEST_SUITE_P(
    Texts, PiecesAgreeWithTheWholeText,
    ::testing::Values(
        PieceCase{"plain", Items(Repeat("  <Item ID=\"#\"><Name>n#</Name></Item>\n", 40)), true},
        PieceCase{"carriage returns", "<Items>\r\n" + Repeat("<Item ID=\"#\">\r\n<Name>n</Name></Item>\r\r\n", 40) + "</Items>", true},
        PieceCase{"nested records' name", Items(Repeat("<Item ID=\"#\"><Box><Item>in</Item><Item/></Box></Item>\n", 40)), false},
        PieceCase{"end tags in comments", Items(Repeat("<Item ID=\"#\"><!-- </Item> --></Item><!-- </Item> -->\n", 40)), false},
        PieceCase{"end tags in sections", Items(Repeat("<Item ID=\"#\"><N><![CDATA[</Item>]]></N></Item>\n", 40)), false},
        PieceCase{"other record names", Items(Repeat("<Item ID=\"#\"/><Thing ID=\"#\">t</Thing>\n", 40)), true},
        PieceCase{"root attributes", "<Items version=\"2\" kind=\"x\">" + Repeat("<Item ID=\"#\"/>", 60) + "</Items>", true},
        PieceCase{"a late mismatched tag", Items(Repeat("<Item ID=\"#\"><A></A></Item>\n", 40) + "<Item ID=\"x\"><A></B></Item>"), false},
        PieceCase{"a late duplicate attribute", Items(Repeat("<Item ID=\"#\"/>\n", 60) + "<Item ID=\"1\" ID=\"2\"/>"), false},
        PieceCase{"text after the root", Items(Repeat("<Item ID=\"#\"/>\n", 60)) + "tail", false},
        PieceCase{"a second root", Items(Repeat("<Item ID=\"#\"/>\n", 60)) + "<Items/>", false},
        PieceCase{"records nested in another root", "<Data>" + Items(Repeat("<Item ID=\"#\"/>\n", 60)) + "</Data>", false}));

TEST(RecordCutsTest, FallJustAfterRecordEndTagsAndInsideTheRoot) {
    const std::string text = Items(Repeat("<Item ID=\"#\"><N>v</N></Item>\n", 50));
    const std::vector<std::size_t> cuts = RecordCuts(text, "Items", 4);
    // Four pieces need three cuts.
    ASSERT_EQ(cuts.size(), 3u);
    for (std::size_t cut : cuts) {
        // "</Item>" is seven characters long, so a cut must have exactly that tag right before it.
        EXPECT_EQ(text.substr(cut - 7, 7), "</Item>") << cut;
        EXPECT_LT(cut, text.rfind("</Items>"));
    }
    EXPECT_TRUE(RecordCuts("<Items/>", "Items", 4).empty());
    // The records' root is missing here, so the end tags of another root's children must not be
    // used.
    EXPECT_TRUE(RecordCuts("<Other><Item/></Other>", "Items", 4).empty());
    EXPECT_TRUE(RecordCuts(Items(""), "Items", 4).empty()) << "no record, no end tag to cut after";
}

TEST(CountLineBreaksTest, CountsEachKindOfBreakOnce) {
    EXPECT_EQ(CountLineBreaks(""), 0);
    // Five breaks: \n, \r\n, \r, then a lone \r followed by \r\n. A \r directly before \n belongs
    // to the same break.
    EXPECT_EQ(CountLineBreaks("a\nb\r\nc\rd\r\r\n"), 5);
    EXPECT_EQ(CountLineBreaks("\n\n"), 2);
}

}  // namespace
