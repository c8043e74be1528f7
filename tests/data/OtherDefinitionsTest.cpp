/*
 * Builds unit, buff, achievement and map definitions from small XML records and checks the values,
 * defaults and errors that come out. Make turns a string of child elements into a record and hands
 * it to the definition's constructor. The asset tests cover references that load on first use, so
 * they place files and log captures around that first use. The parameterized part at the end walks
 * map paths by distance and checks both the point and the horizontal direction.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempResources.h"
#include "XmlTestSupport.h"
#include "data/LazyLoad.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceBuff.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"
#include "engine/Log.h"

namespace {

// Wraps the children in a single R element with the given ID, reads that text as a record and
// constructs the definition from it. The constructor's exceptions pass through, which the
// EXPECT_THROW checks rely on.
template <class Record>
Record Make(const std::string& children, const std::string& id = "3") {
    return Record(*ReadRecord("<R ID=\"" + id + "\">" + children + "</R>"));
}

TEST(UnitDefinitionTest, ConstructorReadsSizesAndSpeedOverTheBinder) {
    // The empty Height element stands for a value that is present but blank: it must give the
    // default of 96 below and not zero. The type is written in lower case and still has to match
    // BUILDING.
    const auto unit = Make<ResourceUnit>("<MoveSpeed>5</MoveSpeed><Width>120</Width><Height/><ParticleScale>2,2,2</ParticleScale>"
                                         "<Type>building</Type><CardID>1005</CardID>");
    EXPECT_EQ(unit.moveSpeed, 800.0f);
    EXPECT_EQ(unit.width, 120.0f);
    EXPECT_EQ(unit.height, 96.0f);
    EXPECT_EQ(unit.hitWidth, 100.0f);
    EXPECT_EQ(unit.hitHeight, 200.0f);
    EXPECT_EQ(unit.particleScale, (engine::Vec3{2, 2, 2}));
    EXPECT_EQ(unit.scale, (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(unit.type, ResourceUnit::Type::BUILDING);
    EXPECT_EQ(unit.cardID, 1005);
    EXPECT_EQ(unit.skillHeroPrice, 100);
    // A number that cannot be read is an error and does not fall back to a default.
    EXPECT_THROW(Make<ResourceUnit>("<Speed>fast</Speed>"), DataFormatError);
}

TEST(UnitDefinitionTest, AMissingImageFallsBackToTheUnitsOwnNameOnce) {
    TempResources files;
    // Make gives its records ID 3 unless told otherwise, so this is the name that the fallback
    // builds for both units.
    files.Write("Units/unit_3.png", "fallback");
    const auto named = Make<ResourceUnit>("<Sprite>Units/missing.png</Sprite>");
    const auto unnamed = Make<ResourceUnit>("");
    // The capture starts after both units are built and still sees the warning, which shows that
    // the image is looked for on first use and not in the constructor.
    engine::LogCapture log;
    ASSERT_TRUE(named.sprite);
    EXPECT_EQ(named.sprite.Get()->name, "EmbeddedResources/Units/unit_3");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Utility::LoadResource() Failed to load Units/missing.png"));
    // Cleared so that the empty log at the end proves that neither the second use of the named
    // image nor the unnamed unit tries a load.
    log.Clear();
    EXPECT_TRUE(named.sprite);
    EXPECT_FALSE(unnamed.sprite) << "without a Sprite child a unit has no image";
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LazyLoadTest, LoadsOnFirstUseAndSettlesAfterAFailure) {
    TempResources files;
    // Made before the file exists: nothing is loaded until the first use.
    const SpriteRef first("Art/a.png");
    const SpriteRef second("Art/a.png");
    // Written only after both references were made; a load in their constructors would have found
    // no file and failed.
    files.Write("Art/a.png", "a");
    engine::LogCapture log;
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get()) << "each reference keeps its own asset";
    // The fallback file exists here, yet a reference without a name stays empty.
    const SpriteRef withoutName(std::nullopt, "Art/a.png");
    EXPECT_FALSE(withoutName) << "the fallback only stands in for a name that failed";
    const SpriteRef bothMissing("Art/x.png", "Art/y.png");
    log.Clear();
    EXPECT_FALSE(bothMissing);
    // One line for the name and one for its fallback. The count staying at two after the next use
    // shows that the failure is remembered.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_FALSE(bothMissing);
    EXPECT_EQ(log.Lines().size(), 2u) << "no second try";
}

TEST(LazyLoadTest, CopiesAndConstantNamesLoadOnTheirOwn) {
    TempResources files;
    files.Write("Art/a.png", "a");
    // Static storage keeps both names alive longer than the references made from them.
    static const std::string constant = "Art/a.png";
    static const std::string missing = "Art/none.png";
    const SpriteRef shared = SpriteRef::Constant(constant);
    // Copied before either reference has loaded, so there is no asset to share yet and each one
    // loads its own. The copy made further down is taken after the load and shares the asset.
    SpriteRef copy = shared;
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), shared.Get()) << "a copy of a constant name loads its own asset";
    const SpriteRef loadedCopy = copy;
    EXPECT_EQ(loadedCopy.Get(), copy.Get()) << "a copy of a loaded reference shares its asset";
    SpriteRef moved = std::move(copy);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(SpriteRef::Constant(""));

    engine::LogCapture log;
    const SpriteRef absent = SpriteRef::Constant(missing);
    EXPECT_FALSE(absent);
    // The second use repeats the question on purpose: the log must still hold a single line
    // afterwards.
    EXPECT_FALSE(absent);
    EXPECT_EQ(log.Lines().size(), 1u) << "a missing constant name is tried and reported once";
}

TEST(LazyLoadTest, TemplatesLoadAsTheEnginesTemplates) {
    TempResources files;
    files.Write("Units/VFX/fx_hit.prefab", R"({"name": "fx_hit"})");
    files.Write("Units/VFX/fx_bad.prefab", "not json");
    const TemplateRef effect("Units/VFX/fx_hit.prefab");
    ASSERT_TRUE(effect);
    // The asset's name is the path without its extension, under the EmbeddedResources/ prefix.
    EXPECT_EQ(effect.Get()->Name(), "EmbeddedResources/Units/VFX/fx_hit");
    engine::LogCapture log;
    // Testing the temporary reference is what triggers the load, so the capture has to exist
    // before this line.
    EXPECT_FALSE(TemplateRef("Units/VFX/fx_bad.prefab"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not valid JSON"));
}

TEST(BuffDefinitionTest, ReadsItsLevelledParametersAndArt) {
    const auto buff = Make<ResourceBuff>("<Time>8</Time><StatParam1List Increment=\"2\">20,22</StatParam1List><Prefab>fx.prefab</Prefab>", "4");
    EXPECT_EQ(buff.time, 8.0f);
    // The first entry, 20, holds for level 1 and grows by the Increment of 2 for each further
    // level: 20 + 2 * (4 - 1) = 26.
    EXPECT_EQ(buff.statParam1.Get(4, 0), 26.0f);
    // A parameter list that is absent from the record reads as zero.
    EXPECT_EQ(buff.statParam2.Get(1, 0), 0.0f);
    EXPECT_FALSE(buff.sound);
    EXPECT_EQ(Make<ResourceBuff>("").time, 10.0f);
}

TEST(AchievementDefinitionTest, ReadsItsParametersAndRewards) {
    const auto achievement = Make<ResourceAchievement>(
        "<Type>DAILY</Type><Category>2</Category><Visible>False</Visible><CompleteParam4>9</CompleteParam4>"
        "<WebURL>https://example.com</WebURL><AddItem ID=\"-3\" Count=\"10\"/><AddItem ID=\"-2\"/>");
    EXPECT_EQ(achievement.type, ResourceAchievement::Type::DAILY);
    EXPECT_EQ(achievement.category, 2);
    EXPECT_FALSE(achievement.visible);
    EXPECT_TRUE(achievement.initialOpen);
    EXPECT_EQ(achievement.completeParam4, 9);
    EXPECT_EQ(achievement.webURL, "https://example.com");
    ASSERT_EQ(achievement.addItems.size(), 2u);
    EXPECT_EQ(achievement.addItems[0].count, 10);
    // An AddItem without a Count stands for one piece.
    EXPECT_EQ(achievement.addItems[1].count, 1);
}

TEST(MapDefinitionTest, TheLastPathReadDecidesTheWidth) {
    // MovePath 2 comes before MovePath 1 in the text, so that reading order and ID order differ.
    const auto map = Make<ResourceMap>(
        R"(<Mode>2</Mode><FileName>Map_Harbour</FileName><MaxWidth>5</MaxWidth>)"
        R"(<MovePath ID="2"><Point X="0" Y="0"/><Point X="0" Y="10"/></MovePath>)"
        R"(<MovePath ID="1"><Point X="0" Y="0"/><Point X="30" Y="40"/><Point X="30" Y="50"/></MovePath>)"
        R"(<DeckPos ID="1" StartX="-240" GapX="120"/><AddItemGroup ID="1"><AddItem ID="-1" Count="50"/></AddItemGroup>)");
    EXPECT_EQ(map.mode, 2);
    EXPECT_EQ(map.fileName, "Map_Harbour");
    // The path read last is the one with ID 1. Its legs measure 50 (30 across, 40 up) and 10, and
    // their sum of 60 replaces the MaxWidth of 5 given in the record.
    EXPECT_EQ(map.maxWidth, 60.0f);
    ASSERT_TRUE(map.movePath1);
    ASSERT_TRUE(map.movePath2);
    // movePath1 and movePath2 are picked by ID and not by position: the path written first is
    // number 2, with a length of 10.
    EXPECT_EQ(map.movePath2->distance, 10.0f);
    EXPECT_EQ(map.deckPos.at(1).startX, -240.0f);
    EXPECT_EQ(map.deckPos.at(1).gapX, 120.0f);
    EXPECT_EQ(map.addItemGroups.size(), 1u);
    // A path with another ID is kept in movePaths but fills neither shortcut, and a single point
    // gives a length of zero.
    const auto other = Make<ResourceMap>(R"(<MovePath ID="3"><Point X="1" Y="1"/></MovePath>)");
    EXPECT_FALSE(other.movePath1);
    EXPECT_EQ(other.movePaths.at(3).distance, 0.0f);
    EXPECT_THROW(Make<ResourceMap>(R"(<MovePath><Point X="a"/></MovePath>)"), DataFormatError);
}

// One walk along a map's paths: the records to build the map from, the arguments of the call, and
// the point and direction expected back.
struct PointCase {
    const char* points;
    int deck;
    float dist;
    // Chooses what a distance past the end gives: the path's last point when true, the caller's
    // default point when false.
    bool lastIfOut;
    engine::Vec2 expected;
    float dirX;  // 5 stands for "left as it was"
};

class PathPoints : public ::testing::TestWithParam<PointCase> {};

TEST_P(PathPoints, WalkTheBoardsPath) {
    const PointCase& c = GetParam();
    const auto map = Make<ResourceMap>(c.points);
    // Passed by reference and written only when a direction is found, so a 5 that survives shows
    // it was left alone. The default point {-7, -7} lies on none of the sample paths, so it is
    // recognisable in the same way.
    float dirX = 5;
    EXPECT_EQ(map.GetPointWithDistance(c.deck, c.dist, dirX, {-7, -7}, c.lastIfOut), c.expected);
    EXPECT_EQ(dirX, c.dirX);
}

// Two legs of 100 each, the second straight up. Distance 150 therefore lies 50 up the second leg,
// at {100, 50}, where no horizontal direction can be had.
constexpr const char* kCorner = R"(<MovePath ID="1"><Point X="0" Y="0"/><Point X="100" Y="0"/><Point X="100" Y="100"/></MovePath>)";
// The first leg is vertical and the second runs left. A point on the first leg already takes the
// direction -1 from the leg that follows.
constexpr const char* kLeftLater = R"(<MovePath ID="1"><Point X="100" Y="0"/><Point X="100" Y="50"/><Point X="0" Y="50"/></MovePath>)";
constexpr const char* kTwoPaths = R"(<MovePath ID="1"><Point X="0" Y="0"/><Point X="10" Y="0"/></MovePath>)"
                                  R"(<MovePath ID="2"><Point X="0" Y="0"/><Point X="-10" Y="0"/></MovePath>)";

// A negative distance is held at the first point. Deck 2 walks path 2 when the map has one and
// path 1 otherwise, which the kTwoPaths and kCorner cases tell apart. A single point is still
// returned as the end of its path, whereas a path without points, or a map with only path 3, gives
// the default point.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathPoints,
    ::testing::Values(PointCase{kCorner, 1, 50, true, {50, 0}, 1}, PointCase{kCorner, 1, 150, true, {100, 50}, 5},
                      PointCase{kCorner, 1, 250, true, {100, 100}, 5}, PointCase{kCorner, 1, 250, false, {-7, -7}, 5},
                      PointCase{kCorner, 1, -20, true, {0, 0}, 1}, PointCase{kLeftLater, 1, 10, true, {100, 10}, -1},
                      PointCase{kCorner, 2, 50, true, {50, 0}, 1}, PointCase{kTwoPaths, 2, 4, true, {-4, 0}, -1},
                      PointCase{R"(<MovePath ID="1"><Point X="3" Y="4"/></MovePath>)", 1, 1, true, {3, 4}, 5},
                      PointCase{R"(<MovePath ID="3"><Point X="3" Y="4"/></MovePath>)", 1, 1, true, {-7, -7}, 5},
                      PointCase{R"(<MovePath ID="1"/>)", 1, 1, true, {-7, -7}, 5}));

}  // namespace
