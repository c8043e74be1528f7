#include "data/RecordDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Nested(int levels, const std::string& inside = "") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<A>";
    text += inside;
    for (int i = 0; i < levels; ++i) text += "</A>";
    return text;
}

struct Verdict {
    std::string text;
    bool parsed;  // else left to the streaming reader
};

class RecordDocumentVerdicts : public ::testing::TestWithParam<Verdict> {};

// The parse takes what the streaming reader would read the same, judged
// from the text's bytes before the parse: a text refused there is left
// as it was read.
TEST_P(RecordDocumentVerdicts, TakeOnlyTextsBothReadTheSame) {
    std::string text = GetParam().text;
    RecordDocument document;
    EXPECT_EQ(document.Parse(text), GetParam().parsed) << GetParam().text;
    if (!document.TextChanged()) {
        EXPECT_EQ(text, GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, RecordDocumentVerdicts,
    ::testing::Values(Verdict{R"(<R><a ID="1" b='2'/></R>)", true},
                      Verdict{R"(<R><a b="1" c="2" b="3"/></R>)", false},     // a name twice
                      Verdict{R"(<R><a b="1" ab="2" ba="3" a="4"/></R>)", true},  // names ending alike
                      Verdict{"<R><a b = \"1\"\n\tb\n=\n'2'/></R>", false},   // spaced out
                      Verdict{R"(<R><a b="x<y"/></R>)", false},               // a raw "<"
                      Verdict{R"(<R><a b='"<"'/></R>)", false},
                      Verdict{R"(<R><a b="&lt;"/></R>)", false},              // one written as a reference
                      Verdict{R"(<R><a b="&amp;lt;" c="&gt;" d='>"'/></R>)", true},
                      Verdict{R"(<R b="<"><a/></R>)", false}));               // the document element's too

INSTANTIATE_TEST_SUITE_P(
    Depth, RecordDocumentVerdicts,
    ::testing::Values(Verdict{Nested(64), true},  // the document element is at depth 0
                      Verdict{Nested(65), false},
                      Verdict{Nested(63, "<B/>"), true},
                      Verdict{Nested(64, "x"), false},  // a text is a node of its own
                      Verdict{Nested(64, " \n "), true},
                      Verdict{Nested(64, "<![CDATA[x]]>"), false},
                      Verdict{Nested(64, "<!-- c --><?p i?>"), true},
                      Verdict{Nested(63, "<A/>"), true}));

INSTANTIATE_TEST_SUITE_P(
    Markup, RecordDocumentVerdicts,
    ::testing::Values(Verdict{"<?xml version=\"1.0\"?>\n<R><!-- <a b=\"<\"> --><?p <a?><a><![CDATA[<b c=\"<\">]]></a></R>", true},
                      Verdict{"<!DOCTYPE R><R/>", false},
                      Verdict{"<R/><R/>", false},
                      Verdict{"<R/>x", false},
                      Verdict{"<R>\r\n<a/></R>", true},
                      Verdict{"<R><a></R>", false},   // malformed: refused by the parse itself
                      Verdict{"<R></a></R>", false},
                      Verdict{"", false}));

// Lines as the streaming reader counts them, though the parse overwrites
// the line feeds that end a name or stand in a value.
TEST(RecordDocument, CountsLinesInTheTextAsItWasRead) {
    struct Case {
        std::string text;
        std::vector<long> lines;
    };
    const std::vector<Case> cases = {
        {"<R>\n<a/><a\n/>\n\n<a b=\"1\n2\"\n/><a\nb='3'/>\n<a/></R>", {2, 2, 5, 7, 9}},
        {"<R>\r\n<a/>\r<a/>\r\r\n<a/>\n\r<a/></R>", {2, 3, 5, 7}},
        {std::string(200, '\n') + "<R>" + std::string(70, ' ') + "<a/>\n" + std::string(130, '\n') + "<a/></R>", {201, 332}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        RecordDocument document;
        ASSERT_TRUE(document.Parse(text)) << c.text;
        std::vector<long> lines;
        for (pugi::xml_node record = document.FirstRecord("R"); record; record = document.NextRecord(record)) {
            lines.push_back(document.LineOf(record));
        }
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

}  // namespace
