/*
 * Checks loading of the game settings file into lookups for numbers, number arrays and
 * dictionaries. The fixture writes an XML file into temporary resources and loads it into one
 * GameData object, so a test can load several times and see what an earlier load leaves behind.
 * The later tests cover the retry on use: a failed load is tried again, a successful one is final,
 * and a repeated failure is logged once.
 */
#include "data/GameData.h"

#include <gtest/gtest.h>

#include "TempResources.h"
#include "engine/Log.h"

namespace {

class GameDataTest : public ::testing::Test {
protected:
    // Overwrites the file before loading, so a second call in one test replaces the first text.
    bool Load(const std::string& text) {
        files.Write("GameData.xml", text);
        return data.Load();
    }
    TempResources files;
    GameData data;
};

TEST_F(GameDataTest, ReadsEverySectionAndTheIntsBehindADeclaration) {
    engine::LogCapture log;
    ASSERT_TRUE(Load(R"(<?xml version="1.0"?><!-- settings -->
        <GameData>
          <Int Key="ChangeFace_Level"> 3 </Int><Int>9</Int><Int Key="">9</Int><Int Key="Big">9000000000</Int>
          <IntArray Key="RankEXPs"><Int>0</Int><Int>100</Int></IntArray>
          <IntArray Key="Empty"/>
          <IntArray Key="RankEXPs"><Int>5</Int></IntArray>
          <Dict Key="Links"><Item Key="a" Value="1"/><Item Key="b"/><Item Key="a" Value="2"/></Dict>
          <Section><Int Key="Nested">1</Int></Section>
        </GameData>)"));
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.GetInt("ChangeFace_Level", 0), 3);
    // 9000000000 does not fit in 32 bits, so the value has to be kept in a wider type.
    EXPECT_EQ(data.GetInt("Big", 0), 9000000000);
    EXPECT_EQ(data.GetInt("Nested", -1), -1) << "only the root's own Int children count";
    EXPECT_EQ(data.GetInt("ChangeFace_Upload_Level", 0), 0);
    ASSERT_TRUE(data.GetIntArray("RankEXPs"));
    // Of two arrays with the same key the later one replaces the earlier; they are not joined.
    EXPECT_EQ(*data.GetIntArray("RankEXPs"), std::vector<int>{5});
    ASSERT_TRUE(data.GetIntArray("Empty"));
    // An array without entries is still found, unlike a missing key, which gives nothing.
    EXPECT_TRUE(data.GetIntArray("Empty")->empty());
    EXPECT_FALSE(data.GetIntArray("Missing"));
    // The repeated key a keeps its last value, and an Item without Value gives an empty text.
    EXPECT_EQ(*data.GetDict("Links"), (std::map<std::string, std::string>{{"a", "2"}, {"b", ""}}));
    EXPECT_FALSE(data.GetDict("Missing"));
    EXPECT_TRUE(log.Contains("Loaded 2 tiles."));
}

TEST_F(GameDataTest, TheAimDelayNeedsACommonElementAnywhere) {
    ASSERT_TRUE(Load("<GameData><AimDelayTime>0.5</AimDelayTime></GameData>"));
    EXPECT_EQ(data.GetAimDelayTime(), 0.2f);
    ASSERT_TRUE(Load("<GameData><AimDelayTime>0.5</AimDelayTime><Common><AimDelayTime>0.7</AimDelayTime></Common></GameData>"));
    // Common merely switches the reading on: the value is the 0.5 in front of it, not the 0.7
    // inside it.
    EXPECT_EQ(data.GetAimDelayTime(), 0.5f);
}

TEST_F(GameDataTest, AFailedLoadLeavesTheDefaultsAndTheNextUseTriesAgain) {
    // In turn: an array without a key, a fraction among integers, a dictionary entry without a
    // key, and XML that is never closed.
    for (const char* bad : {"<GameData><IntArray><Int>1</Int></IntArray></GameData>",
                            "<GameData><IntArray Key=\"A\"><Int>1.5</Int></IntArray></GameData>",
                            "<GameData><Dict Key=\"D\"><Item Value=\"v\"/></Dict></GameData>", "<GameData>"}) {
        engine::LogCapture log;
        EXPECT_FALSE(Load(bad)) << bad;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GameData.xml")) << bad;
        EXPECT_FALSE(data.IsLoaded());
        EXPECT_FALSE(data.GetIntArray("A"));
        EXPECT_EQ(data.GetAimDelayTime(), 0.2f);
    }
    files.Remove("GameData.xml");
    EXPECT_FALSE(data.Load());
    EXPECT_TRUE(Load("<GameData><Int Key=\"X\">1</Int></GameData>"));
    EXPECT_EQ(data.GetInt("X", 0), 1);
}

TEST_F(GameDataTest, EveryUseTriesAgainUntilALoadSucceedsThenNever) {
    data.EnsureLoaded();
    // No file exists yet, so the fallback 7 comes back.
    EXPECT_EQ(data.GetInt("X", 7), 7);
    files.Write("GameData.xml", "<GameData><Int Key=\"X\">1</Int></GameData>");
    data.EnsureLoaded();
    EXPECT_EQ(data.GetInt("X", 7), 1);
    files.Write("GameData.xml", "<GameData><Int Key=\"X\">2</Int></GameData>");
    data.EnsureLoaded();
    // The file now says 2, but the loaded 1 stays because EnsureLoaded does not read again after a
    // success.
    EXPECT_EQ(data.GetInt("X", 7), 1);
}

TEST_F(GameDataTest, AFailureThatRepeatsOnEveryUseIsLoggedOnceAndANewOneAgain) {
    // The resource loader's own warning for a missing file is its rule, not ours.
    engine::LogCapture log;
    const auto errors = [&] {
        std::size_t count = 0;
        for (const auto& line : log.Lines()) count += line.level == engine::LogLevel::Error ? 1 : 0;
        return count;
    };
    for (int use = 0; use < 3; ++use) data.EnsureLoaded();
    EXPECT_EQ(errors(), 1u);
    files.Write("GameData.xml", "<GameData>");
    data.EnsureLoaded();
    data.EnsureLoaded();
    // Broken XML is a different failure from the missing file, so it adds one error for its two
    // uses.
    EXPECT_EQ(errors(), 2u);
    files.Remove("GameData.xml");
    data.EnsureLoaded();
    EXPECT_EQ(errors(), 3u);  // missing again is a failure of its own
}

}  // namespace
