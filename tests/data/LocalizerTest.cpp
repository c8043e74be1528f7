/*
 * Checks the string table that a Localizer builds from Strings.xml, and the lookup, formatting and
 * ordinal helpers on top of it. The fixture writes one sample file and loads a Localizer of its
 * own, while the helper test goes through the shared Localizer::Get() and so has to force a load.
 * The language is global state, changed only within the scope of a LanguageGuard. A LogCapture is
 * made before the call whose reports are examined.
 */
#include "data/Localizer.h"

#include <gtest/gtest.h>

#include "LanguageGuard.h"
#include "TempResources.h"
#include "data/LocalizerUtility.h"
#include "engine/Log.h"

namespace {

using LocalizerUtility::L;

// Room has no third item, so a list read from 1 upwards ends before Room_4. Only_1 exists just as
// a Korean variant, without the plain key that lists depend on.
const char* kStrings = R"(<?xml version="1.0"?>
<Strings>
  <String Key="Hello">Hello</String>
  <String Key="Hello">Second</String>
  <String Key="Hello_Korean">안녕</String>
  <String Key="Escaped">  one\ntwo\n </String>
  <String Key="Rank_F">#{0} of {1:n0}</String>
  <String Key="Empty"></String>
  <String Key="">empty key</String>
  <Group><String Key="Nested">deep <b>bold</b> text</String></Group>
  <String Key="Room_1">A</String><String Key="Room_2">B</String><String Key="Room_4">D</String>
  <String Key="Room_2_Korean">나</String>
  <String Key="Only_1_Korean">x</String>
  <String Key="NameColor_1">FF00FF00</String><String Key="NameColor_2">80FF000011</String>
  <String Key="NameColor_3">nothex</String><String Key="NameColor_4">FFFFFFFF</String>
</Strings>)";

class LocalizerTest : public ::testing::Test {
protected:
    // The file has to be written before Initialize, which reads it at once.
    void SetUp() override {
        files.Write("Strings.xml", kStrings);
        localizer.Initialize(false);
    }
    TempResources files;
    Localizer localizer;
};

TEST_F(LocalizerTest, ReadsEveryStringTheFirstOfAKeyWinning) {
    EXPECT_TRUE(localizer.IsInitialized());
    EXPECT_EQ(localizer.GetRaw("Hello"), "Hello");
    // The raw literal holds a backslash and an n, not a line feed. Reading turns that pair into a
    // line feed and trims both ends, including the line feed that the last pair gave.
    EXPECT_EQ(localizer.GetRaw("Escaped"), "one\ntwo");
    // A key that is present with an empty text counts as found, so the fallback is not used.
    EXPECT_EQ(localizer.GetRaw("Empty", "fallback"), "");
    EXPECT_EQ(localizer.GetRaw(""), "empty key");
    EXPECT_EQ(localizer.GetRaw("Nested"), "deep bold text");
    EXPECT_EQ(localizer.GetRaw("Missing"), std::nullopt);
    EXPECT_EQ(localizer.GetRaw("Missing", "fallback"), "fallback");
}

TEST_F(LocalizerTest, LanguageVariantsWinForTheirLanguage) {
    EXPECT_EQ(localizer.GetRaw("Hello"), "Hello");
    // Lookups above this line see the plain texts; those below prefer a key ending in _Korean
    // until the guard leaves scope.
    const LanguageGuard korean("Korean");
    EXPECT_EQ(localizer.GetRaw("Hello"), "안녕");
    // Room_1 has no Korean variant and keeps its plain text, while Room_2 takes its variant. The
    // raw list below ignores the language.
    EXPECT_EQ(localizer.GetList("Room"), (std::vector<std::string>{"A", "나"}));
    EXPECT_EQ(localizer.GetRawList("Room"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(localizer.GetList("Only").empty()) << "the plain key decides whether an item exists";
}

TEST_F(LocalizerTest, ColourListsAreReadAlphaFirst) {
    engine::LogCapture log;
    const std::vector<Color32> colours = localizer.GetColorList("NameColor");
    // Four items are listed and three come back: "nothex" is skipped and reported, and the item
    // after it is still read.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], (Color32{0, 255, 0, 255}));
    // 80FF000011 splits into alpha 80 (128), red FF (255), green 00 and blue 00. The two digits
    // left over are ignored.
    EXPECT_EQ(colours[1], (Color32{255, 0, 0, 128}));
    EXPECT_EQ(colours[2], (Color32{255, 255, 255, 255}));
    EXPECT_FALSE(log.Lines().empty()) << "the bad item is reported";
}

TEST_F(LocalizerTest, AFailedReloadKeepsTheTable) {
    // The String element is never closed, so the forced reload fails and must leave both the old
    // table and the initialized state in place.
    files.Write("Strings.xml", "<Strings><String Key=\"Hello\">x</Strings>");
    engine::LogCapture log;
    localizer.Initialize(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Strings.xml is not well-formed XML"));
    EXPECT_TRUE(localizer.IsInitialized());
    EXPECT_EQ(localizer.GetRaw("Hello"), "Hello");
}

TEST(LocalizerLoadTest, AFailedLoadIsRememberedUntilAForcedOne) {
    TempResources files;
    Localizer localizer;
    files.Write("Strings.xml", R"(<Strings><String Key="A">a</String><String>no key</String><String Key="B">b</String></Strings>)");
    engine::LogCapture log;
    localizer.EnsureLoaded();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "a String without Key"));
    EXPECT_FALSE(localizer.IsInitialized());
    EXPECT_EQ(localizer.GetRaw("A"), "a") << "the strings before the bad one stay";
    EXPECT_EQ(localizer.GetRaw("B"), std::nullopt);
    log.Clear();
    localizer.EnsureLoaded();
    EXPECT_TRUE(log.Lines().empty()) << "the failed file is not read again";
    // The file is good by now, but after a failure only a forced Initialize reads it again.
    files.Write("Strings.xml", R"(<Strings><String Key="B">b</String></Strings>)");
    localizer.Initialize(true);
    EXPECT_TRUE(localizer.IsInitialized());
    EXPECT_EQ(localizer.GetRaw("B"), "b");
}

TEST(LocalizerUtilityTest, LooksUpFormatsAndReportsTextsThatDoNotFit) {
    TempResources files;
    files.Write("Strings.xml", kStrings);
    // Forced, because the shared instance may already hold a table from another test.
    Localizer::Get().Initialize(true);
    EXPECT_EQ(L("Hello"), "Hello");
    EXPECT_EQ(L("Missing"), "Missing");
    EXPECT_EQ(L("Rank_F", 3, 12000), "#3 of 12,000");
    // A key that is not found serves as the text itself, and is formatted like one.
    EXPECT_EQ(L("Missing {0}", "x"), "Missing x");
    engine::LogCapture log;
    // The text needs two arguments and gets one, so it comes back unformatted and the misfit is
    // logged.
    EXPECT_EQ(L("Rank_F", 3), "#{0} of {1:n0}");
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_EQ(LocalizerUtility::LRaw("Missing"), std::nullopt);
    EXPECT_EQ(LocalizerUtility::LOr("Missing", "or {0}", 5), "or 5");
    EXPECT_EQ(LocalizerUtility::LOr("Hello", "or"), "Hello");
}

TEST(LocalizerUtilityTest, OrdinalsTakeTheirEnglishSuffix) {
    // Zero and negative numbers get no suffix. Numbers ending in 11, 12 or 13 take "th" despite
    // their last digit, so 111 gives "111th" while 101 gives "101st".
    const std::vector<std::pair<int, std::string>> cases = {{0, "0"},     {-3, "-3"},    {1, "1st"},     {2, "2nd"},
                                                            {3, "3rd"},   {4, "4th"},    {11, "11th"},   {12, "12th"},
                                                            {13, "13th"}, {21, "21st"},  {22, "22nd"},   {101, "101st"},
                                                            {111, "111th"}, {112, "112th"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(LocalizerUtility::LOrdinal(number), text) << number;
}

}  // namespace
