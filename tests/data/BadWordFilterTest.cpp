/*
 * Checks the word list alone, on lists built from literals, and then the static filter that reads
 * its list from BannedKeywords.txt. The filter test is one fixed sequence: what the filter has
 * loaded stays loaded, so each step depends on the one before.
 */
#include "data/BadWordFilter.h"

#include <gtest/gtest.h>

#include "TempResources.h"
#include "engine/Log.h"

namespace {

TEST(BadWordListTest, SplitsAtCommasLowerCasesAndTrims) {
    // Four entries: foo, bar, an empty one from the doubled comma, and baz. The empty one counts
    // in size() but matches nothing.
    const BadWordList list("Foo, bar ,,baz");
    EXPECT_EQ(list.size(), 4u);
    EXPECT_TRUE(list.ContainsBadWord("xfooy"));
    EXPECT_TRUE(list.ContainsBadWord("so BAR here"));
    EXPECT_FALSE(list.ContainsBadWord("fo o"));
    EXPECT_FALSE(list.ContainsBadWord(""));
    EXPECT_EQ(BadWordList("").size(), 1u);
    EXPECT_FALSE(BadWordList("").ContainsBadWord("anything"));
}

struct FilterCase {
    const char* words;
    const char* text;
    const char* filtered;
};

class Filtering : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filtering, MasksTheCharactersThatMatched) {
    EXPECT_EQ(BadWordList(GetParam().words).FilterString(GetParam().text), GetParam().filtered);
}

// One asterisk replaces one character, not one byte: 바보 is six bytes in UTF-8 and gives two.
INSTANTIATE_TEST_SUITE_P(
    Words, Filtering,
    ::testing::Values(FilterCase{"bar", "barbar", "******"}, FilterCase{"ab,abc", "abc", "**c"},
                      FilterCase{"Bar", "a BaR b bar", "a *** b ***"}, FilterCase{"바보", "너 바보야", "너 **야"},
                      FilterCase{"ÉCOLE", "l'École", "l'*****"}, FilterCase{"😀x", "a😀X", "a***"},
                      FilterCase{"bad", "\xff" "BAD\xfe", "\xff***\xfe"}, FilterCase{"x,,", "", ""}));

TEST(BadWordFilterTest, PassesTextsUntilTheListIsLoadedThenLoadsOnce) {
    TempResources files;
    engine::LogCapture log;
    // Holds only while nothing in this process has loaded the list.
    EXPECT_FALSE(BadWordFilter::ContainsBadWord("idiot"));
    EXPECT_EQ(BadWordFilter::FilterString("idiot"), "idiot");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "BadWordFilter not initialized!"));
    BadWordFilter::Init();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to load banned keywords"));
    // The trailing comma adds an empty third entry, and the byte order mark must not become part
    // of "idiot".
    files.Write("BannedKeywords.txt", "\xEF\xBB\xBFidiot,fool,");
    BadWordFilter::Init();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loaded 3 bad words"));
    EXPECT_TRUE(BadWordFilter::ContainsBadWord("You IDIOT"));
    EXPECT_EQ(BadWordFilter::FilterString("a fool"), "a ****");
    files.Write("BannedKeywords.txt", "other");
    BadWordFilter::Init();
    EXPECT_TRUE(BadWordFilter::ContainsBadWord("fool"));
}

}  // namespace
