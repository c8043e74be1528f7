/*
 * Checks that the shipped definitions, settings and texts are complete and agree with each other.
 * The suite loads the ResourceManager singleton once while a log capture runs, and the tests then
 * read those shared tables and that log without changing them. Several tests also read the files
 * by a second route, such as the raw XML or a Localizer of their own, and hold the two against
 * each other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "LanguageGuard.h"
#include "TempResources.h"
#include "app/core/UtilityResources.h"
#include "data/BadWordFilter.h"
#include "data/GameData.h"
#include "data/ItemIDs.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "engine/Log.h"

namespace {

// The shipped data set, loaded once for every test of this file.
class BuiltInDataSetTest : public ::testing::Test {
protected:
    // The capture has to start before Reload, because the first test judges the load by the
    // messages it left.
    static void SetUpTestSuite() {
        resources = new BuiltInResources;
        log = new engine::LogCapture;
        ResourceManager::Get().Reload();
    }
    // Undone in the reverse order of the setup.
    static void TearDownTestSuite() {
        delete log;
        delete resources;
    }
    static const ResourceManager& manager() { return ResourceManager::Get(); }

    // The ID attributes of the records of a definition file.
    static std::vector<int> IdsIn(const char* file) {
        // Parses the XML itself instead of asking the manager, so a record that the load dropped
        // still gives its id here and the lookup for it fails.
        pugi::xml_document document;
        const std::string text = *Utility::LoadResource<std::string>(file);
        EXPECT_TRUE(document.load_string(text.c_str())) << file;
        std::vector<int> ids;
        for (const pugi::xml_node& record : document.document_element().children()) {
            // Nodes that are not elements are skipped. A record without an ID attribute reads as
            // 0.
            if (record.type() == pugi::node_element) ids.push_back(record.attribute("ID").as_int());
        }
        return ids;
    }

    // Pointers, so that both objects live from the suite's setup to its teardown and not from
    // program start.
    static inline BuiltInResources* resources = nullptr;
    static inline engine::LogCapture* log = nullptr;
};

TEST_F(BuiltInDataSetTest, LoadsWholeWithoutAFaultyValue) {
    for (const engine::LogCapture::Line& line : log->Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        // A value that could not be parsed fails the test at whatever level it was logged, not
        // just as an error.
        EXPECT_EQ(line.text.find("Failed to parse"), std::string::npos) << line.text;
    }
    // An empty log would pass the loop above; the count line proves that the load was captured and
    // got as far as the achievements.
    EXPECT_TRUE(log->Contains("Loaded " + std::to_string(manager().achievements.size()) + " achievements."));
}

TEST_F(BuiltInDataSetTest, EveryRecordIsReachableByItsId) {
    for (int id : IdsIn("Units.xml")) EXPECT_EQ(manager().GetUnitByID(id)->id, id);
    for (int id : IdsIn("Items.xml")) EXPECT_EQ(manager().GetItemByID(id)->id, id);
    for (int id : IdsIn("Maps.xml")) EXPECT_EQ(manager().GetMapByID(id)->id, id);
    for (int id : IdsIn("Buffs.xml")) EXPECT_EQ(manager().GetBuffByID(id)->id, id);
    for (int id : IdsIn("Achievements.xml")) EXPECT_EQ(manager().GetAchievementByID(id)->id, id);
    // A repeated id would pass each lookup above, so the number of loaded items is compared with
    // the number of records as well.
    EXPECT_EQ(manager().items.size(), IdsIn("Items.xml").size()) << "no id is used twice";
}

TEST_F(BuiltInDataSetTest, HoldsEveryItemWithAFixedMeaning) {
    for (int id : {ItemIDs::SPAWN_CARD, ItemIDs::CLAN_TOKEN, ItemIDs::RANK_EXP, ItemIDs::ACHIEVEMENT_EXP, ItemIDs::RUBY,
                   ItemIDs::COIN, ItemIDs::CARD_1000, ItemIDs::CARD_1001, ItemIDs::CARD_1002, ItemIDs::CARD_1003,
                   ItemIDs::CARD_1004, ItemIDs::EVENT_ON_FIRE, ItemIDs::RANDOM_SHOP, ItemIDs::RANDOM_SHOP_1,
                   ItemIDs::RANDOM_SHOP_END, ItemIDs::DAILY_PACKAGE_SHOP, ItemIDs::LAST_RANK_LEVEL, ItemIDs::PLAYING_SEASON,
                   ItemIDs::TICKET_COOPERATIVE, ItemIDs::TICKET_COOPERATIVE_PAID, ItemIDs::ACHIEVEMENT_LEVEL,
                   ItemIDs::EVENT_ATTENDANCE, ItemIDs::TICKET_SINGLE, ItemIDs::EVENT_ATTENDANCE_REPEAT,
                   ItemIDs::EVENT_CARD_BOX, ItemIDs::EMBLEM_1, ItemIDs::CLAN_EMBLEM_1, ItemIDs::RANK_TIER_0,
                   ItemIDs::RANK_TIER_MAX, ItemIDs::BADGE_FRIENDS, ItemIDs::BADGE_MAILS, ItemIDs::BADGE_CLAN_CARD_REQUESTS,
                   ItemIDs::NEW_USER_REWARD, ItemIDs::SYSTEM_CLAN_REQUEST_CARD, ItemIDs::SYSTEM_CLAN_SEND_CARD}) {
        EXPECT_TRUE(manager().GetItemByID(id)) << id;
    }
    // The list above names both ends of the tier range. This loop adds the ids between them and
    // requires the type TIER of each.
    for (int tier = ItemIDs::RANK_TIER_0; tier <= ItemIDs::RANK_TIER_MAX; ++tier) {
        EXPECT_EQ(manager().GetItemByID(tier)->type, ResourceItem::Type::TIER);
    }
    // Fixed ids of the screens: the tutorial box, card and achievements, the pass, the all-tiers label.
    for (int id : {7201, 1211, 10001, 19999}) EXPECT_TRUE(manager().GetItemByID(id)) << id;
    // Achievements have a table and ids of their own, so these are not looked up among the items.
    for (int id : {3901, 4033}) EXPECT_TRUE(manager().GetAchievementByID(id)) << id;
}

TEST_F(BuiltInDataSetTest, EveryReferenceNamesADefinition) {
    // The owner goes into the failure message, since the missing id alone would not tell which
    // record to correct.
    const auto checkLines = [&](const std::vector<ResourceItem::AddItem>& lines, const std::string& owner) {
        for (const ResourceItem::AddItem& line : lines) EXPECT_TRUE(manager().GetItemByID(line.id)) << owner << " gives " << line.id;
    };
    for (const ResourceItem& item : manager().items) {
        checkLines(item.addItems, "item " + std::to_string(item.id));
        // An item can give things directly and through groups; both kinds of line must name
        // existing items.
        for (const auto& group : item.addItemGroups) checkLines(group.addItems, "item " + std::to_string(item.id));
        if (item.type == ResourceItem::Type::CARD || item.type == ResourceItem::Type::AVATAR) {
            EXPECT_TRUE(item.unit()) << "item " << item.id;
        }
    }
    for (const ResourceAchievement& achievement : manager().achievements) checkLines(achievement.addItems, "achievement");
    for (const ResourceMap& map : manager().maps) {
        for (const auto& group : map.addItemGroups) checkLines(group.addItems, "map");
        EXPECT_TRUE(map.fileName) << "map " << map.id;
    }
    for (const ResourceUnit& unit : manager().units) {
        // The link is checked from both sides: cards and avatars must have a unit, and a unit's
        // cardID must name an item.
        EXPECT_TRUE(manager().GetItemByID(unit.cardID)) << "unit " << unit.id;
        // A skillBuffID of 0 means that the unit has no buff, so there is nothing to look up.
        if (unit.skillBuffID != 0) {
            EXPECT_TRUE(manager().GetBuffByID(unit.skillBuffID)) << "unit " << unit.id;
        }
    }
}

TEST_F(BuiltInDataSetTest, GivesEveryGradeTagAndKindOfDefinition) {
    // Gathers what the records use and compares it with what the enums offer, so a value that no
    // record uses is noticed.
    std::set<int> grades, types;
    std::set<Tag> tags;
    for (const ResourceItem& item : manager().items) {
        // A grade counts only if a visible card has it, while types and tags are taken from hidden
        // items too.
        if (item.type == ResourceItem::Type::CARD && item.visible) grades.insert(item.grade);
        types.insert(static_cast<int>(item.type));
        tags.insert(item.tags.begin(), item.tags.end());
    }
    for (const ResourceUnit& unit : manager().units) tags.insert(unit.tags.begin(), unit.tags.end());
    for (const ResourceMap& map : manager().maps) tags.insert(map.tags.begin(), map.tags.end());
    for (const ResourceAchievement& a : manager().achievements) tags.insert(a.tags.begin(), a.tags.end());
    // Compared as whole sets: a missing grade fails, and so does a card with a fifth one.
    EXPECT_EQ(grades, (std::set<int>{0, 1, 2, 3}));
    // UNKNOWN serves as the upper bound, so the enumerators must run from 0 without gaps and end
    // with it. A new type needs an item in the data before this passes again.
    for (int type = 0; type < static_cast<int>(ResourceItem::Type::UNKNOWN); ++type) EXPECT_TRUE(types.contains(type)) << type;
    // A tag needs just one user among the items, units, maps and achievements together.
    for (const Utility::EnumMember<Tag>& member : EnumMembers<Tag>::list) {
        if (member.value != Tag::UNKNOWN) {
            EXPECT_TRUE(tags.contains(member.value)) << member.name;
        }
    }
    std::set<ResourceAchievement::Type> achievementTypes;
    for (const ResourceAchievement& a : manager().achievements) achievementTypes.insert(a.type);
    // An exact count, so a type added to the data or lost from it changes this number.
    EXPECT_EQ(achievementTypes.size(), 7u);
}

TEST_F(BuiltInDataSetTest, SeasonsTiersAndLevelledValuesAnswerAsTheScreensExpect) {
    // The pointer is asserted first because the next line dereferences it, and a null there would
    // end the whole run instead of this test.
    ASSERT_TRUE(manager().resLastSeason());
    EXPECT_EQ(manager().resLastSeason()->id, 9002) << "the ended and the invisible seasons are passed over";
    ASSERT_TRUE(manager().resSeasonPass());
    EXPECT_EQ(manager().resSeasonPass()->id, 10001);
    EXPECT_EQ(ResourceItem::GetTierByRankLevel(0)->id, 20000);
    EXPECT_EQ(ResourceItem::GetTierByRankLevel(1)->id, 20001);
    EXPECT_EQ(ResourceItem::GetTierByRankLevel(4)->id, 20002);
    EXPECT_EQ(ResourceItem::GetTierByRankLevel(24)->id, 20008);
    // A level as high as 99 answers the same tier as level 1, not the highest one.
    EXPECT_EQ(ResourceItem::GetTierByRankLevel(99)->id, 20001);
    ASSERT_TRUE(manager().resSpawn);
    EXPECT_EQ(manager().resSpawn->inUpgradeSPPrice.Get(0, 0), 10);
    // Level 0 costs 10 and level 7 costs 80, which fits a rise of 10 a level: 10 + 7 * 10.
    EXPECT_EQ(manager().resSpawn->inUpgradeSPPrice.Get(7, 0), 80);
    const ResourceItem& dagger = *ResourceItem::Get(ItemIDs::CARD_1000);
    EXPECT_EQ(dagger.outUpgradeCount.Get(1, 0), 2);
    // Read after a Get on purpose: a ConditionValue counts no entries until its first Get has
    // built the table.
    EXPECT_EQ(dagger.outUpgradeCount.count(), 9);
    EXPECT_GT(dagger.damage.Get(8, 0), dagger.damage.Get(1, 0));
    const ResourceItem& level = *ResourceItem::Get(ItemIDs::ACHIEVEMENT_LEVEL);
    EXPECT_EQ(level.param1.Get(7, 0), 350.0f);
    const ResourceUnit& lucy = *ResourceItem::Get(2000)->unit();
    EXPECT_EQ(ResourceItem::Get(lucy.cardID)->ContainsTag(Tag::AVATAR_CARD), true);
    float dirX = 0;
    EXPECT_EQ(ResourceMap::Get(1)->GetPointWithDistance(1, 0, dirX, {}, true), (engine::Vec2{-300, 600}));
    // Ties two values of the map together: its width is the length of its first path.
    EXPECT_EQ(ResourceMap::Get(2)->maxWidth, ResourceMap::Get(2)->movePath1->distance);
}

TEST_F(BuiltInDataSetTest, GeneralSettingsAndBannedWordsLoad) {
    GameData data;
    ASSERT_TRUE(data.Load());
    ASSERT_TRUE(data.GetIntArray("JoinableModes"));
    ASSERT_TRUE(data.GetIntArray("DevModes"));
    const std::vector<int>* ranks = data.GetIntArray("RankEXPs");
    ASSERT_TRUE(ranks);
    // The last rank level comes from the highest tier's param2, and RankEXPs must hold one entry
    // for each level up to it. Adding a level means changing both files.
    const int lastLevel = static_cast<int>(ResourceItem::Get(ItemIDs::RANK_TIER_MAX)->param2.Get(1, 0));
    EXPECT_EQ(static_cast<int>(ranks->size()), lastLevel);
    EXPECT_GT(data.GetInt("ChangeFace_Upload_Level", 0), 0);
    EXPECT_GT(data.GetInt("ChangeFace_Level", 0), 0);
    // An exact comparison works here because 0.25 has an exact float representation.
    EXPECT_EQ(data.GetAimDelayTime(), 0.25f);
    // Builds a list of its own, because BadWordFilter::Init keeps the first list loaded in the
    // process, which may come from another test.
    const BadWordList words(*Utility::LoadResource<std::string>("BannedKeywords.txt"));
    EXPECT_TRUE(words.ContainsBadWord("You Idiot"));
    EXPECT_TRUE(words.ContainsBadWord("이 바보야"));
}

TEST_F(BuiltInDataSetTest, HoldsTheTextsTheClientLooksUpInBothLanguages) {
    Localizer localizer;
    localizer.Initialize(false);
    ASSERT_TRUE(localizer.IsInitialized());
    std::vector<std::string> keys = {
        "AlertAddFriend", "AlertBuyItem", "AlertContainsBadWord", "AlertExitGame", "AlertLoginFailed",
        "AlertServerDisconnected", "Alert_AtLeast_Level", "CashMoney_F", "GameMoney_F", "Free", "DayLeft_F",
        "HourLeft_F", "Rank_F", "MinLevel_F", "WaveCompleted_F", "Popup_GotItems", "Time_JustNow", "TimeAgo_Minutes",
        "Tutorial_Lobby_Character_Lucy", "Tutorial_Lobby_1_1", "Tutorial_Lobby_4_4", "ChannelLanguage_None"};
    // The data decides which further keys are needed: a map with a new mode or a card with a new
    // grade requires a text without a change here.
    for (const ResourceMap& map : manager().maps) keys.push_back("Mode_" + std::to_string(map.mode));
    for (const ResourceItem& item : manager().items) {
        if (item.type == ResourceItem::Type::CARD) keys.push_back("Grade_" + std::to_string(item.grade));
    }
    const LanguageGuard korean("Korean");
    for (const std::string& key : keys) {
        // A key with "_F" anywhere in it may lack a Korean text; the next line still requires the
        // key itself.
        EXPECT_TRUE(localizer.GetRaw(key + "_Korean").has_value() || key.find("_F") != std::string::npos) << key;
        EXPECT_TRUE(localizer.GetRaw(key)) << key;
    }
    // GetRawList keeps to the unsuffixed list while the language is Korean, whereas GetList
    // answers with the translated one.
    EXPECT_EQ(localizer.GetRawList("ChannelLanguage").front(), "English");
    EXPECT_EQ(localizer.GetList("ChannelLanguage").front(), "영어");
    EXPECT_EQ(localizer.GetColorList("NameColor").size(), localizer.GetList("NameColor").size());
    // Needed beside the size comparison, which two empty lists would pass.
    EXPECT_FALSE(localizer.GetColorList("NameColor").empty());
    EXPECT_EQ(localizer.GetList("Room").size(), 4u);
    // The suite's setup read the records before the guard switched the language, and they keep the
    // name they were read with.
    EXPECT_EQ(ResourceItem::Get(ItemIDs::CARD_1000)->name, "Dagger") << "records were read in English";
}

// A translated label whose key has no text shows the key itself to the player.
TEST_F(BuiltInDataSetTest, HoldsEveryTextTheTemplatesTranslate) {
    Localizer localizer;
    localizer.Initialize(false);
    ASSERT_TRUE(localizer.IsInitialized());
    int keys = 0;
    // A std::function, because the lambda has to call itself by name to go down the tree.
    std::function<void(const nlohmann::json&, const std::string&)> visit = [&](const nlohmann::json& node,
                                                                               const std::string& file) {
        if (node.is_array()) {
            for (const nlohmann::json& item : node) visit(item, file);
            return;
        }
        if (!node.is_object()) return;
        if (const auto type = node.find("type"); type != node.end() && *type == "UITranslator") {
            const nlohmann::json fields = node.value("fields", nlohmann::json::object());
            // A missing key, or one that is not text, becomes an empty string and is still looked
            // up instead of being skipped.
            const std::string key = fields.contains("key") && fields["key"].is_string() ? fields["key"].get<std::string>() : "";
            ++keys;
            EXPECT_TRUE(localizer.GetRaw(key).has_value()) << key << " in " << file;
            EXPECT_TRUE(localizer.GetRaw(key + "_Korean").has_value()) << key << " in " << file;
        }
        // Goes on below a translator node too, so nested ones are counted and checked.
        for (const auto& [name, value] : node.items()) visit(value, file);
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CLIENT_SOURCE_DIR "/resources")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        // With exceptions switched off, text that does not parse gives a discarded value, which is
        // neither array nor object, so visit returns at once.
        const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
        visit(document, entry.path().filename().string());
    }
    // Guards against a walk that passes because it met no translator at all.
    EXPECT_GT(keys, 0);
}

}  // namespace
