/*
 * Checks how a field binder fills a record from XML children named after its fields. One shared
 * binder covers a small record and its base; the tests parse short snippets into a fresh record,
 * then compare both the fields and the captured log. The log counts as much as the values, since a
 * bad text has to be reported without stopping the other fields.
 */
#include "data/FieldBinder.h"

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "data/Tag.h"
#include "engine/Log.h"

namespace {

struct BaseRecord {
    std::int32_t id = 0;
};

struct Record : BaseRecord {
    // Defaults here differ from zero or empty, so a test can tell a kept default from a field that
    // was reset.
    std::int32_t speed = 1000;
    float shotPrefabTime = 1;
    Tag tag = Tag::ZOMBIE;
    std::string sound = "in_dagger_shot";
    std::optional<std::string> androidID;
    std::optional<DateTime> untilAt;
    engine::Vec3 scale{1, 1, 1};
    ConditionValue<int> heroEXP;
};

const FieldBinder<Record>& Fields() {
    // Built on the first call and reused by later ones. The base record's id goes in a list of its
    // own, ahead of the derived fields.
    static const FieldBinder<Record> fields{{BindField<Record>("id", &BaseRecord::id)},
                                            {BindField<Record>("speed", &Record::speed),
                                             BindField<Record>("shotPrefabTime", &Record::shotPrefabTime),
                                             BindField<Record>("tag", &Record::tag),
                                             BindField<Record>("sound", &Record::sound),
                                             BindField<Record>("androidID", &Record::androidID),
                                             BindField<Record>("untilAt", &Record::untilAt),
                                             BindField<Record>("scale", &Record::scale),
                                             BindField<Record>("heroEXP", &Record::heroEXP)}};
    return fields;
}

TEST(FieldBinderTest, KeyOfUpperCasesTheFirstLetterAndSpellsIdAsID) {
    EXPECT_EQ(KeyOf("id"), "ID");
    EXPECT_EQ(KeyOf("unitID"), "UnitID");
    EXPECT_EQ(KeyOf("iosID"), "IosID");
    EXPECT_EQ(KeyOf("heroEXP"), "HeroEXP");
    EXPECT_EQ(KeyOf("skill1Param"), "Skill1Param");
}

TEST(FieldBinderTest, BindsPresentChildrenAndKeepsDefaultsForAbsentOrEmptyOnes) {
    const auto node = ReadRecord(
        R"(<R ID="1"><ID>4</ID><Speed>1200</Speed><ShotPrefabTime/><Tag>nothing</Tag><Sound></Sound>)"
        R"(<AndroidID>com.game.pack</AndroidID><UntilAt>2030-01-02 03:04:05</UntilAt><Scale>2,2,2</Scale>)"
        R"(<HeroEXPList>5,6</HeroEXPList></R>)");
    Record record;
    engine::LogCapture log;
    Fields().ParseSmart(record, *node);
    // The child ID wins here; the attribute ID="1" is not bound.
    EXPECT_EQ(record.id, 4);
    EXPECT_EQ(record.speed, 1200);
    EXPECT_EQ(record.shotPrefabTime, 1.0f);
    // An unknown tag name keeps the default and, as the empty log below shows, gives no warning.
    EXPECT_EQ(record.tag, Tag::ZOMBIE);
    EXPECT_EQ(record.sound, "");
    EXPECT_EQ(record.androidID, "com.game.pack");
    ASSERT_TRUE(record.untilAt);
    // The text is read as UTC: 2030-01-02 starts at 1893542400, and 03:04:05 adds 11045 seconds.
    EXPECT_EQ(record.untilAt->time_since_epoch().count(), 1893553445);
    EXPECT_EQ(record.scale, (engine::Vec3{2, 2, 2}));
    // Levels count from 1, so "5,6" gives 6 at level 2; the child may carry the List suffix.
    EXPECT_EQ(record.heroEXP.Get(2, 0), 6);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(FieldBinderTest, ABadTextWarnsAndKeepsTheFieldWhileTheOthersBind) {
    const auto node = ReadRecord(R"(<R ID="1"><Speed>1,500</Speed><UntilAt></UntilAt><Sound>s</Sound></R>)");
    Record record;
    engine::LogCapture log;
    Fields().ParseSmart(record, *node);
    EXPECT_EQ(record.speed, 1000);
    EXPECT_FALSE(record.untilAt);
    EXPECT_EQ(record.sound, "s");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to parse value Speed = 1,500"));
    // An opened and closed empty date warns, unlike the self-closed number in the test above.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to parse value UntilAt = "));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(FieldBinderTest, ALevelledFieldIsAlwaysANewTable) {
    const auto withData = ReadRecord(R"(<R ID="1"><HeroEXP>3</HeroEXP></R>)");
    const auto without = ReadRecord(R"(<R ID="2"/>)");
    Record record;
    Fields().ParseSmart(record, *withData);
    EXPECT_EQ(record.heroEXP.Get(1, 0), 3);
    // Parsing into the same record without the child must drop the earlier 3 instead of keeping
    // it.
    Fields().ParseSmart(record, *without);
    EXPECT_EQ(record.heroEXP.Get(1, 0), 0);
}

}  // namespace
